// crossing_pixels: makes the accumulation filler exact where outlines
// cross, overlap or are traced more than once, by finding the pixels where
// applying the rule to the pixel's averaged winding can be wrong and giving
// their cells the exact coverage before the sweep.
//
// Averaging is exact in a pixel whose winding takes at most two values
// that differ by one: the average then lies between them and both rules
// map it to the covered share. Inside one pixel the outline is a set of
// strands, each a run of consecutive pieces from where the outline enters
// the pixel's square to where it leaves. The winding changes by one across
// a strand, and walking round the square it changes by the same step at
// every entry and by the opposite step at every exit. So a pixel holds two
// windings when its strands are simple (here: monotone in x or in y), do
// not meet one another, and alternate round the square entry, exit, entry,
// exit: every region then touches the square's side, where only two values
// occur. A pixel of one simple strand always passes (most pixels an outline
// crosses); any other pixel takes the exact path (pixel_coverage).
//
// Strands are simplified, within simplify_budget of each pixel's area in
// all: a strand whose fan of triangles from its first point fits what the
// pixel has left becomes its chord; one that turns both ways in x and in
// y and does not fit becomes two chords through its middle point when the
// fans of its two halves fit, or else loses vertices while the triangle
// each spans with its neighbours fits; a strand traced straight back along another in the same
// pixel goes with it while the loop the two make with the side fits. Each
// step changes the winding by one inside its triangle or loop only, so it
// moves both the exact and the averaged coverage of the pixel by at most
// that area. A pixel that passes is therefore within twice the budget of
// exact, one that takes the exact path within the budget; jitter traced
// back and forth inside a pixel costs nothing and stops hiding a simple
// strand. A strand left lying along the side bounds nothing inside.
//
// The walk also adds the ring's cells, in place of the edge walk: each
// strand's cover and area go to its cell and the one right of it as the
// edge walk's kernel puts a piece's (edge_walk.h), with the strand's area
// from its fan's signed sum, so a run of points inside one pixel costs one
// cell update. Cut points are shared by the strands they join and covers
// are differences of quantised heights, so a row's covers sum exactly.
//
// Calling order per fill: add_ring for every ring, then correct, then the
// sweep; or, once add_ring has failed, discard (and the cells it added
// cleared). Both leave the per-pixel state cleared for the next fill.
//
// A long edge is not cut in every pixel it passes through: those pixels are
// marked, and only the ones where a second strand comes are cut, in
// correct. An edge traced back exactly by a later one gives no pieces
// between its ends at all (the outline chained through one vertex goes out
// and back that way).
//
// Working memory, owned: 8 bytes per pixel of the largest image (zero
// between fills) and, grown when a fill needs more and kept, 16 bytes per
// strand point, 20 per strand, 8 per pixel a long edge passes through, 48
// per long edge and 8 per point of the largest ring. Units: pixels of the
// target, x right, y down.
#ifndef FILLERS_ACCUMULATION_CROSSING_PIXELS_H
#define FILLERS_ACCUMULATION_CROSSING_PIXELS_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "fillers/accumulation/edge_walk.h"
#include "fillers/accumulation/pixel_coverage.h"
#include "harness/geometry.h"

// A growable array of trivially copyable T that keeps its memory: add
// hands out the next slot for the caller to fill field by field (a whole
// struct copied in would go through the stack).
template <class T>
class scratch_array
{
public:
    scratch_array() = default;
    ~scratch_array() { delete[] items; }
    scratch_array(const scratch_array&) = delete;
    scratch_array& operator=(const scratch_array&) = delete;

    T* data() { return items; }
    const T* data() const { return items; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](size_t i) { return items[i]; }
    const T& operator[](size_t i) const { return items[i]; }
    T& back() { return items[count - 1]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    void clear() { count = 0; }
    // Throws std::bad_alloc when growing fails; the contents then stay.
    T* add()
    {
        if (count == capacity) grow(count + 1);
        return items + count++;
    }
    // Room for n elements without growing.
    void reserve(size_t n)
    {
        if (n > capacity) grow(n);
    }
    // New elements are left unset.
    void resize(size_t n)
    {
        if (n > capacity) grow(n);
        count = n;
    }

private:
    __attribute__((noinline)) void grow(size_t need)
    {
        size_t more = capacity < 64 ? 64 : 2 * capacity;
        if (more < need) more = need;
        T* bigger = new (std::nothrow) T[more];
        if (!bigger) throw std::bad_alloc();
        for (size_t i = 0; i < count; ++i) bigger[i] = items[i];
        delete[] items;
        items = bigger;
        capacity = more;
    }

    T* items = nullptr;
    size_t count = 0, capacity = 0;
};

class crossing_pixels
{
public:
    // Area [pixels] by which the outline inside one pixel may be simplified:
    // three levels of 255, so a pixel ends within six levels of exact, plus
    // the walk's rounding; with float mapping far out (up to 8 levels) that
    // stays within the 16 levels the exact crossings are held to.
    static constexpr double simplify_budget = 3.0 / 255;

    crossing_pixels() = default;
    ~crossing_pixels();
    crossing_pixels(const crossing_pixels&) = delete;
    crossing_pixels& operator=(const crossing_pixels&) = delete;

    // Grows the per-pixel state to serve a width x height image; false
    // (unchanged) when memory runs out.
    bool reserve_image(int32_t width, int32_t height);

    // Cuts the ring of edge_count edges from (xs[i], ys[i]) to (xs[i + 1],
    // ys[i + 1]), mapped by m as the edge walk maps them, into strands inside
    // the pixels of a width x height image (parts left of it on x = 0, as
    // the walk puts them, parts right of, above or below it dropped), adds
    // their cover to cells (stride cells a row, as accumulation_buffer)
    // and grows box by the mapped points, as the edge walk would. Mapped
    // points must be finite. False when memory runs out: some of the
    // ring's cells are then missing.
    bool add_ring(const matrix_f& m, const float* xs, const float* ys, int32_t edge_count,
                  int32_t width, int32_t height, uint32_t* cells, ptrdiff_t stride,
                  ring_bounds& box);

    // Adds the cells of the long edges' pixels between their ends (into
    // add_ring's cells), then sets the cells of every pixel that needs it so
    // that the sweep draws its exact coverage, and clears the per-pixel
    // state. cells as add_ring's;
    // every cell of a row left of first_column is zero. even_odd as the
    // sweep's rule. Out of memory here, pixels keep their averaged coverage.
    void correct(uint32_t* cells, ptrdiff_t stride, int32_t first_column, bool even_odd);

    // Clears the per-pixel state after add_ring failed.
    void discard();

    // The ring's points mapped, and runs of them inside a pixel taken,
    // eight at a time on AVX2 (the caller has checked it is there); the
    // same pixels either way.
    void use_avx2(bool on) { wide = on; }

    // Pixels that took the exact path in the last correct.
    int64_t last_marked() const { return marked_count; }

private:
    struct point
    {
        double x, y; // in the pixel's own coordinates, [0, 1] x [0, 1]
    };

    struct strand
    {
        uint32_t cell;  // y * width + x in the image
        int32_t first;  // its first point in points
        int32_t count;  // its points: at least two where linked
        int32_t next;   // the pixel's next strand, -1 after its last
        int32_t kind;   // one of the below
    };
    // simple: both ends on the square's side, apart, nothing else on it,
    // monotone in x or in y. on_side: a piece along the side, or no length:
    // bounds nothing inside. other: anything else; its pixel is exact.
    enum : int32_t { simple, on_side_only, other };

    // An edge in image pixels, kept while pixels it passes through wait
    // for correct.
    struct long_edge
    {
        double x0, y0, x1, y1;
        int32_t slot;   // its place in edge_table
        bool cancelled; // traced back exactly by a later edge: no pieces
    };
    // A pixel an edge passes through from side to side, not yet cut.
    struct passing_piece
    {
        uint32_t cell;
        int32_t edge; // in long_edges
    };

    // An edge whose end pixels are further apart than this (columns plus
    // rows) has the pixels between its ends marked, not cut: most of them
    // hold no second strand. Below it, cutting is cheaper than marking,
    // walking again for the cells and cutting again where listed (polygon 1
    // per fill: 251 us at 30, 260 at 12, 277 at 8, 255 at 60, 281 at 100).
    static constexpr int32_t short_span = 30;
    void cut(double x0, double y0, double x1, double y1);
    // Adds to the cells the pieces of a long edge between its first and
    // last pixel (those two are strands').
    void add_between(const long_edge& e);
    // A strand's cover and area from p to q, twice_fan its fan's signed sum
    // from p, into the cell at column, row and the one right of it.
    void add_cells(int32_t column, int32_t row, const point& p, const point& q,
                   double twice_fan);
    void add_area(int32_t column, int32_t row, double y0, double y1, double area);
    void clear_fill();
    // span: columns plus rows between its end pixels, at most short_span.
    void cut_short(double x0, double y0, double x1, double y1, int32_t span);
    static bool clip_to_pixel(const long_edge& e, int32_t column, int32_t row, point& a,
                              point& b);
    void mark_between(const long_edge& e, int32_t edge);
    // The earlier long edge of this fill that e traces back exactly, taken
    // out of edge_table, or -1 (and e put in it).
    int32_t match_reverse(const long_edge& e);
    // A piece in the pixel at column, row, in its own coordinates.
    void add_piece(int32_t column, int32_t row, double ax, double ay, double bx, double by);
    void push_point(double x, double y);
    void open_strand(uint32_t cell, int32_t column, int32_t row, double x, double y);
    void simplify_open();
    void close_strand();
    int32_t close_rough();
    static int32_t chord_kind(const point& a, const point& b);
    void link(int32_t index);
    bool strands_separate(uint32_t cell, int32_t head) const;
    bool ends_alternate(const int32_t* kept, int32_t count) const;

    // Per pixel: the head of its strand list plus one (0: none), passing_bit
    // once a long edge passes through it (that piece is in passing, not in
    // the list, until correct), listed_bit once the pixel is in listed; and
    // the area its strands gave up.
    static constexpr uint32_t listed_bit = 0x80000000u, passing_bit = 0x40000000u;
    static constexpr uint32_t head_bits = 0x3fffffffu;
    static constexpr size_t most_strands = head_bits - 1; // beyond: out of memory
    struct pixel_state
    {
        uint32_t owner = 0;  // the head of its strand list plus one, and the bits
        float given_up = 0;  // [pixels] area dropped by simplification
    };
    pixel_state* states = nullptr; // per pixel, together: both are read at once
    int64_t pixel_capacity = 0; // [pixels]

    scratch_array<point> points;   // this fill's strands' points, strand by strand
    scratch_array<strand> strands; // this fill's
    scratch_array<long_edge> long_edges; // this fill's edges that passed through pixels
    scratch_array<passing_piece> passing; // this fill's
    // Open addressing over long_edges not yet traced back: 0 empty, -1
    // taken out, else an index in long_edges plus one. A power of two in
    // size, at most half full.
    std::vector<int32_t> edge_table;
    scratch_array<uint32_t> listed; // pixels that may need the exact path
    scratch_array<float> mapped_x, mapped_y; // the ring's points as the walk maps them
    std::vector<pixel_piece> local; // one pixel's pieces
    pixel_coverage exact;

    // The strand being walked.
    uint32_t open_cell = 0;
    int32_t open_column = 0, open_row = 0;
    bool open = false;
    int32_t open_first = 0;  // its first point
    double budget_left = 0;  // [pixels] its pixel may still give up
    double open_fan = 0;     // twice its fan's area from its first point [pixels]
    double open_signed = 0;  // the same, signed
    bool open_cells_added = false; // its cells already added (a ring's end joined to its start)
    int32_t ring_first = -1; // the ring's first strand, linked at the ring's end
    bool ring_first_open = false;

    int32_t image_width = 0, image_height = 0;
    bool wide = false;
    uint32_t* fill_cells = nullptr; // this fill's, row 0
    ptrdiff_t fill_stride = 0;      // [cells]
    bool out_of_memory = false;
    int64_t marked_count = 0;
};

#endif
