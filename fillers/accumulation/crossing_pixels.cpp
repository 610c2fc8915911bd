#include "fillers/accumulation/crossing_pixels.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "fillers/accumulation/accumulation_buffer.h"

namespace {

// floor and ceil of v >= 0 below 2^31, without a library call.
inline double floor_non_negative(double v)
{
    return double(int64_t(v));
}
inline double ceil_non_negative(double v)
{
    const double f = double(int64_t(v));
    return f < v ? f + 1 : f;
}

// Written out: std::fmin and std::fmax are library calls here.
inline double clamp_d(double v, double low, double high)
{
    return v < low ? low : v > high ? high : v;
}

} // namespace

crossing_pixels::~crossing_pixels()
{
    delete[] owners;
}

bool crossing_pixels::reserve_image(int32_t width, int32_t height)
{
    const int64_t count = int64_t(std::max(width, 0)) * std::max(height, 0);
    if (count <= owner_capacity) return true;
    uint32_t* bigger = new (std::nothrow) uint32_t[size_t(count)]();
    if (!bigger) return false;
    delete[] owners;
    owners = bigger;
    owner_capacity = count;
    return true;
}

void crossing_pixels::add_piece(int32_t column, int32_t row, double x0, double y0,
                                double x1, double y1)
{
    if (column >= image_width || column < 0 || row < 0 || row >= image_height) return;
    const double left = column, top = row;
    const pixel_piece at = {float(clamp_d(x0 - left, 0, 1)), float(clamp_d(y0 - top, 0, 1)),
                            float(clamp_d(x1 - left, 0, 1)), float(clamp_d(y1 - top, 0, 1)),
                            chain};
    // A piece without height adds no cover, but one without length is all
    // that can go: a flat piece still says where the outline crosses a
    // pixel's left side (pixel_coverage) and which chains enter the pixel.
    if (at.y0 == at.y1 && at.x0 == at.x1) return;
    const uint32_t cell = uint32_t(row) * uint32_t(image_width) + uint32_t(column);
    try {
        pieces.push_back({cell, at});
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
        return;
    }
    uint32_t& owner = owners[cell];
    if (owner == 0)
        owner = chain;
    else if (owner != chain && owner != marked) {
        try {
            marked_cells.push_back(cell);
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
        owner = marked;
    }
}

// An edge inside the image, cut at every row and column line it crosses, in
// its own direction; a cut point lies exactly on its line, so that a piece
// ending on a pixel's left side has x exactly 0 there.
void crossing_pixels::cut(double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const int step_x = dx > 0 ? 1 : -1, step_y = dy > 0 ? 1 : -1;
    double line_x = dx > 0 ? floor_non_negative(x0) + 1 : ceil_non_negative(x0) - 1;
    double line_y = dy > 0 ? floor_non_negative(y0) + 1 : ceil_non_negative(y0) - 1;
    double tx = dx != 0 ? (line_x - x0) / dx : 2.0;
    double ty = dy != 0 ? (line_y - y0) / dy : 2.0;
    double cx = x0, cy = y0;
    for (;;) {
        double nx, ny;
        const bool done = tx >= 1.0 && ty >= 1.0;
        const bool column = !done && tx <= ty;
        const bool row = !done && ty <= tx;
        if (done) {
            nx = x1;
            ny = y1;
        } else {
            nx = column ? line_x : x0 + ty * dx;
            ny = row ? line_y : y0 + tx * dy;
        }
        const double mid_x = 0.5 * (cx + nx), mid_y = 0.5 * (cy + ny);
        add_piece(int32_t(mid_x), int32_t(mid_y), cx, cy, nx, ny);
        if (done) return;
        if (column) {
            line_x += step_x;
            tx = (line_x - x0) / dx;
        }
        if (row) {
            line_y += step_y;
            ty = (line_y - y0) / dy;
        }
        cx = nx;
        cy = ny;
    }
}

bool crossing_pixels::add_ring(const matrix_f& m, const float* xs, const float* ys,
                               int32_t edge_count, int32_t width, int32_t height)
{
    if (int64_t(width) * height > owner_capacity) return false;
    image_width = width;
    image_height = height;
    const double w = width, h = height;
    float x0 = (m.sx * xs[0] + m.shx * ys[0]) + m.tx;
    float y0 = (m.shy * xs[0] + m.sy * ys[0]) + m.ty;
    int direction = 0; // of the chain being walked: 1 down, -1 up, 0 none yet
    // A ring starts a chain of its own, even for flat edges before its
    // first sloped one.
    ++chain;
    for (int32_t i = 0; i < edge_count; ++i) {
        const float x1 = (m.sx * xs[i + 1] + m.shx * ys[i + 1]) + m.tx;
        const float y1 = (m.shy * xs[i + 1] + m.sy * ys[i + 1]) + m.ty;
        const double ax = x0, ay = y0, bx = x1, by = y1;
        x0 = x1;
        y0 = y1;
        if (ay == by) {
            // Flat: in the chain it lies in; on a row line or outside the
            // rows it bounds nothing inside a pixel.
            if (!(ay > 0.0 && ay < h)) continue;
            const double xa = clamp_d(ax, 0, w), xb = clamp_d(bx, 0, w);
            if (xa != xb) cut(xa, ay, xb, by);
            continue;
        }
        const int d = by > ay ? 1 : -1;
        if (d != direction) {
            ++chain;
            direction = d;
        }
        // The part inside rows [0, height].
        const double dx = bx - ax, dy = by - ay;
        double t0 = (0.0 - ay) / dy, t1 = (h - ay) / dy;
        if (t0 > t1) std::swap(t0, t1);
        t0 = t0 > 0.0 ? t0 : 0.0;
        t1 = t1 < 1.0 ? t1 : 1.0;
        if (!(t0 < t1)) continue;
        // Split where it crosses x = 0 and x = width: parts left of the
        // image go onto x = 0, parts right of it are dropped. A split point
        // lies exactly on its line.
        const double x_low = ax < bx ? ax : bx, x_high = ax < bx ? bx : ax;
        double ts[4] = {t0, t1, t1, t1};
        // The edge's own ends where it keeps them, so that a vertex on a
        // pixel line stays on it.
        double at_x[4] = {t0 == 0.0 ? ax : clamp_d(ax + t0 * dx, x_low, x_high), 0, 0, 0};
        int n = 1;
        if (dx != 0) {
            const double c0 = (0.0 - ax) / dx, c1 = (w - ax) / dx;
            const bool zero_first = c0 < c1;
            const double first = zero_first ? c0 : c1, second = zero_first ? c1 : c0;
            if (t0 < first && first < t1) {
                at_x[n] = zero_first ? 0.0 : w;
                ts[n++] = first;
            }
            if (t0 < second && second < t1) {
                at_x[n] = zero_first ? w : 0.0;
                ts[n++] = second;
            }
        }
        at_x[n] = t1 == 1.0 ? bx : clamp_d(ax + t1 * dx, x_low, x_high);
        ts[n++] = t1;
        for (int k = 0; k + 1 < n; ++k) {
            const double ta = ts[k], tb = ts[k + 1];
            const double ya = ta == 0.0 ? ay : clamp_d(ay + ta * dy, 0, h);
            const double yb = tb == 1.0 ? by : clamp_d(ay + tb * dy, 0, h);
            if (ya == yb) continue;
            const double xa = at_x[k], xb = at_x[k + 1];
            const double mid = 0.5 * (xa + xb);
            if (mid > w) continue;
            if (mid < 0)
                cut(0, ya, 0, yb);
            else
                cut(clamp_d(xa, 0, w), ya, clamp_d(xb, 0, w), yb);
        }
    }
    return !out_of_memory;
}

void crossing_pixels::correct(uint32_t* cells, ptrdiff_t stride, int32_t first_column,
                              bool even_odd)
{
    marked_count = 0;
    marked_order.clear();
    // The marked pixels' pieces gathered by pixel, pixels in image order,
    // each pixel's in walk order (so by chain, and each chain's in its own
    // direction): a counting sort, the marked pixels' owners holding their
    // slots meanwhile (chain numbers stay below the slot bit).
    constexpr uint32_t slot_bit = 0x80000000u;
    bool complete = !out_of_memory && !marked_cells.empty();
    if (complete) {
        std::sort(marked_cells.begin(), marked_cells.end());
        try {
            slot_start.assign(marked_cells.size() + 1, 0);
        } catch (const std::bad_alloc&) {
            complete = false;
        }
    }
    if (complete) {
        for (size_t i = 0; i < marked_cells.size(); ++i)
            owners[marked_cells[i]] = slot_bit | uint32_t(i);
        for (const piece& p : pieces)
            if (owners[p.cell] & slot_bit) ++slot_start[(owners[p.cell] & ~slot_bit) + 1];
        for (size_t i = 1; i < slot_start.size(); ++i) slot_start[i] += slot_start[i - 1];
        try {
            marked_order.resize(slot_start.back());
        } catch (const std::bad_alloc&) {
            complete = false;
        }
    }
    if (complete)
        for (const piece& p : pieces)
            if (owners[p.cell] & slot_bit)
                marked_order[slot_start[owners[p.cell] & ~slot_bit]++] = p;
    for (const piece& p : pieces) owners[p.cell] = 0;
    pieces.clear();
    marked_cells.clear();
    chain = 0;
    out_of_memory = false;
    if (!complete) {
        marked_order.clear();
        return;
    }

    constexpr double one_pixel = accumulation_buffer::one_pixel;
    const uint32_t width = uint32_t(image_width);
    uint32_t row = 0xffffffffu, next_column = 0; // the running sum's place
    uint32_t sum = 0; // of the row's cells before next_column, wrapping as the sweep's
    size_t begin = 0;
    while (begin < marked_order.size()) {
        const uint32_t cell = marked_order[begin].cell;
        size_t end = begin;
        local.clear();
        double here = 0; // what the pixel's own pieces put into its cell [1/one_pixel]
        for (; end < marked_order.size() && marked_order[end].cell == cell; ++end) {
            const pixel_piece& a = marked_order[end].at;
            local.push_back(a);
            here += (double(a.y1) - a.y0) * one_pixel * (1.0 - 0.5 * (double(a.x0) + a.x1));
        }
        begin = end;
        ++marked_count;
        const uint32_t y = cell / width, x = cell % width;
        uint32_t* row_cells = cells + ptrdiff_t(y) * stride;
        if (y != row) {
            row = y;
            next_column = uint32_t(std::min(int64_t(first_column), int64_t(x)));
            sum = 0;
        }
        for (; next_column <= x; ++next_column) sum += row_cells[next_column];
        // sum is now the pixel's integrated winding; less its own pieces'
        // share it is its left side's.
        const double left_area = (double(int32_t(sum)) - here) / one_pixel;
        const double coverage = exact.compute(local.data(), int32_t(local.size()),
                                              left_area, even_odd);
        // Both rules map an integrated winding in [0, 1] to itself.
        const uint32_t target = uint32_t(std::lround(coverage * one_pixel));
        const uint32_t delta = target - sum;
        row_cells[x] += delta;
        row_cells[x + 1] -= delta;
        sum = target;
    }
}
