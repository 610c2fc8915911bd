// pixel_coverage: the exact share of one pixel where the fill rule holds,
// from the outline's pieces inside that pixel and the integrated winding of
// its left side. What crossing_pixels computes for the pixels where the
// rule applied to the pixel's averaged winding would be wrong.
//
// Inside a pixel row the winding at a point is the sum of the pieces its
// leftward ray meets, so inside one pixel it is the winding B(y) just left
// of the pixel plus the pieces of this pixel left of the point. B changes
// only where the outline crosses the pixel's left side, which is where a
// piece of this pixel, flat ones included, starts (B drops by one, going
// down) or ends (rises by one) on x = 0; its value above the first step
// follows from its integral.
// Between consecutive heights where a piece ends or two pieces cross, the
// pieces are straight and keep their order in x, so the filled part of that
// slab is a sum of trapezoids, each exactly its height times its width at
// mid-height. Double precision throughout; the answer is exact but for
// rounding.
//
// The pieces come in y-monotone chains, which meet each height at most
// once: crossings are looked for only between chains, by walking two chains
// down together, and a slab visits one piece per chain. A pixel of k pieces
// in c chains costs about c k plus, per slab, c log c: a pen stroke of many
// short edges through a pixel is a chain, not many pieces.
//
// A pixel of a few chords only (pieces from side to side, the commonest on
// the exact path: strokes crossing) takes a closed form instead: the rule
// applied along the chords and the sides, by Green's theorem.
//
// Calling order: compute any number of times. Owns its scratch, which keeps
// its largest size (a few dozen bytes per piece and per crossing).
#ifndef FILLERS_ACCUMULATION_PIXEL_COVERAGE_H
#define FILLERS_ACCUMULATION_PIXEL_COVERAGE_H

#include <cstdint>
#include <vector>

// A piece of the outline inside a pixel, in the pixel's own coordinates
// ([0, 1] x [0, 1], x right, y down), in the outline's direction. Flat
// pieces (y0 == y1) are given too: where one ends on the left side the
// outline crosses it. A point on the pixel's left side has x exactly 0.
struct pixel_piece
{
    float x0, y0, x1, y1;
    uint32_t chain; // pieces of one chain never share a height
};

class pixel_coverage
{
public:
    // Covered share 0..1 of the pixel holding the count pieces (those of a
    // chain next to each other and in the chain's order; reordered here),
    // whose left
    // side's winding integrated over the pixel's height is left_area
    // [pixels]. Needs the outline closed: a piece cut at the left side has
    // its continuation in the pixel to the left. Non-zero unless even_odd.
    double compute(pixel_piece* pieces, int32_t count, double left_area,
                   bool even_odd);

private:
    // Pieces up to which compute_few takes the pixel.
    static constexpr int32_t most_few = 16;
    // Chords up to which compute_chords takes the pixel.
    static constexpr int32_t most_chords = 6;
    static bool compute_chords(const pixel_piece* pieces, int32_t count, double left_area,
                               bool even_odd, double& coverage);
    static bool two_chords(const double* ax, const double* ay, const double* bx,
                           const double* by, const double* ex, const double* ey,
                           double left_area, bool even_odd, double& coverage);
    static bool compute_few(const pixel_piece* pieces, int32_t count, double left_area,
                            bool even_odd, double& coverage);

    struct step
    {
        double y;
        int32_t change; // of the left side's winding, going down past y
    };
    std::vector<double> slopes;     // per piece, dx / dy
    std::vector<double> heights;    // slab boundaries
    std::vector<int32_t> chain_at;  // where each chain starts in the pieces, and the end
    std::vector<int32_t> cursor;    // per chain, its first piece not above the slab
    std::vector<step> steps;        // by height
    std::vector<double> active_x;          // of the chains met at mid-height, by x
    std::vector<int32_t> active_direction; // theirs: 1 down, -1 up
};

#endif
