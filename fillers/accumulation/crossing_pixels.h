// crossing_pixels: makes the accumulation filler exact where outlines
// cross, overlap or are traced more than once, by finding the pixels where
// applying the rule to the pixel's averaged winding can be wrong and giving
// their cells the exact coverage before the sweep.
//
// Averaging is exact in a pixel whose winding takes at most two values
// that differ by one: the average a then lies between them and both rules
// map it to the covered share. Inside a pixel row a y-monotone chain of
// edges meets every height once, so a pixel that only one such chain
// enters holds at most two windings, w and w + 1 (the winding just left of
// the pixel changes only where the chain crosses the pixel's left side).
// A pixel entered by two or more chains (where the outline turns, crosses
// itself, runs over itself or comes back) is marked, and only marked
// pixels take the exact path (pixel_coverage). The mark is conservative: a
// pixel holding the tip where a chain turns is marked though it is exact
// (two chains meeting at a tip may still cross each other inside the
// pixel, and then it holds three windings, so tips are not let off).
//
// Calling order per fill: add_ring for every ring (after or before the
// edge walk has added it), then correct with the walked cells, then the
// sweep. correct leaves the marks cleared for the next fill. Only the
// walk's arithmetic and the sweep's rounding stand between a marked pixel
// and its exact coverage: under a level.
//
// Working memory, owned: 4 bytes per pixel of the largest image (zero
// between fills) and 24 bytes per piece of the largest fill, grown when a
// fill needs more and kept. Units: pixels of the target, x right, y down.
#ifndef FILLERS_ACCUMULATION_CROSSING_PIXELS_H
#define FILLERS_ACCUMULATION_CROSSING_PIXELS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fillers/accumulation/pixel_coverage.h"
#include "harness/geometry.h"

class crossing_pixels
{
public:
    crossing_pixels() = default;
    ~crossing_pixels();
    crossing_pixels(const crossing_pixels&) = delete;
    crossing_pixels& operator=(const crossing_pixels&) = delete;

    // Grows the marks to serve a width x height image; false (unchanged)
    // when memory runs out.
    bool reserve_image(int32_t width, int32_t height);

    // Cuts the ring of edge_count edges from (xs[i], ys[i]) to (xs[i + 1],
    // ys[i + 1]), mapped by m as the edge walk maps them, into pieces inside
    // the pixels of a width x height image (parts left of it on x = 0, as
    // the walk puts them) and marks the pixels that two chains enter.
    // Mapped points must be finite. False when memory for the pieces runs
    // out: the fill then keeps its averaged coverage.
    bool add_ring(const matrix_f& m, const float* xs, const float* ys, int32_t edge_count,
                  int32_t width, int32_t height);

    // Sets the cells of every marked pixel so that the sweep draws its exact
    // coverage, and clears the marks and pieces. cells holds the walked
    // rows, stride cells apart; every cell of a row left of first_column is
    // zero. even_odd as the sweep's rule.
    void correct(uint32_t* cells, ptrdiff_t stride, int32_t first_column, bool even_odd);

    // Pixels that took the exact path in the last correct.
    int64_t last_marked() const { return marked_count; }

private:
    struct piece
    {
        uint32_t cell;  // y * width + x in the image
        pixel_piece at; // in the pixel's own coordinates, with its chain
    };

    void cut(double x0, double y0, double x1, double y1);
    void add_piece(int32_t column, int32_t row, double x0, double y0, double x1,
                   double y1);

    // Per pixel: 0 untouched, a chain's number (from 1 per fill), or marked.
    static constexpr uint32_t marked = 0xffffffffu;
    uint32_t* owners = nullptr;
    int64_t owner_capacity = 0; // [pixels]

    std::vector<piece> pieces;       // this fill's, in walk order
    std::vector<uint32_t> marked_cells; // this fill's marked pixels, y * width + x
    std::vector<uint32_t> slot_start;   // per marked pixel, where its pieces go
    std::vector<piece> marked_order;    // the pieces in marked pixels, by pixel
    std::vector<pixel_piece> local;  // one pixel's
    pixel_coverage exact;
    uint32_t chain = 0; // numbers the chains of a fill from 1
    int32_t image_width = 0, image_height = 0;
    bool out_of_memory = false;
    int64_t marked_count = 0;
};

#endif
