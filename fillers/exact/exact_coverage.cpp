#include "fillers/exact/exact_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// Sorts a[0..n) by less; cheap on the nearly sorted lists of successive
// slabs, where only crossings and new edges are out of place. Calls
// on_pass(v, u) each time element v moves left past u, and stops (leaving a
// unsorted) when it returns false.
template <class T, class Less, class On_pass>
void insertion_sort(T* a, int32_t n, Less less, On_pass on_pass)
{
    for (int32_t i = 1; i < n; ++i) {
        const T v = a[i];
        int32_t j = i;
        while (j > 0 && less(v, a[j - 1])) {
            if (!on_pass(v, a[j - 1])) return;
            a[j] = a[j - 1];
            --j;
        }
        a[j] = v;
    }
}

// Makes room for needed elements, keeping the first kept ones. Grows at
// least twofold so that arrays filled piece by piece are copied O(log n)
// times. False, array unchanged, when memory runs out.
template <class T>
bool reserve(T*& array, int64_t& capacity, int64_t needed, int64_t kept = 0)
{
    if (needed <= capacity) return true;
    const int64_t most = int64_t(PTRDIFF_MAX / sizeof(T));
    if (needed > most) return false;
    const int64_t size =
        capacity < most / 2 && capacity * 2 > needed ? capacity * 2 : needed;
    T* bigger = new (std::nothrow) T[size_t(size)];
    if (!bigger) return false;
    if (kept > 0) std::memcpy(bigger, array, size_t(kept) * sizeof(T));
    delete[] array;
    array = bigger;
    capacity = size;
    return true;
}

} // namespace

exact_coverage::~exact_coverage()
{
    delete[] edges;
    delete[] row_first;
    delete[] row_edges;
    delete[] strip;
    delete[] heights;
    delete[] active;
    delete[] scratch;
    delete[] crossings;
    delete[] area;
    delete[] cover;
    delete[] cells_out;
}

bool exact_coverage::compute(const point_d* points, const int32_t* ring_sizes,
                             int32_t ring_count, int width, int height, fill_rule rule)
{
    const int old_width = image_width;
    non_zero = rule == rule_non_zero;
    image_width = width > 0 ? width : 0;
    image_height = height > 0 ? height : 0;
    band_begin = band_end = 0;
    if (image_width == 0 || image_height == 0) return true;

    const int64_t cells = int64_t(image_width) * image_height;
    const int64_t old_capacity = cells_capacity;
    // Until this call succeeds, any row may hold anything.
    const int32_t was_begin = dirty_begin, was_end = dirty_end;
    dirty_begin = 0;
    dirty_end = INT32_MAX;
    if (!reserve(cells_out, cells_capacity, cells)) return false;
    // cover has a slot past the last column, so that a segment ending in
    // the last column needs no test.
    if (!reserve(area, area_capacity, int64_t(image_width) + 1) ||
        !reserve(cover, cover_capacity, int64_t(image_width) + 1))
        return false;
    std::memset(area, 0, (size_t(image_width) + 1) * sizeof(double));
    std::memset(cover, 0, (size_t(image_width) + 1) * sizeof(double));

    if (!build_edges(points, ring_sizes, ring_count) || !bucket_rows()) return false;
    // The rows some edge reaches; every other row is 0.
    int32_t first = 0, end = 0;
    for (int32_t r = 0; r < image_height; ++r) {
        if (row_first[r + 1] == row_first[r]) continue;
        if (end == 0) first = r;
        end = r + 1;
    }
    // Rows the last compute may have left non-zero are cleared, unless
    // swept anew: a small polygon costs its own rows, not the image's.
    int32_t clear_begin = 0, clear_end = image_height;
    if (cells_capacity == old_capacity && image_width == old_width) {
        clear_begin = std::max(was_begin, int32_t(0));
        clear_end = std::min(was_end, int32_t(image_height));
    }
    for (int32_t r = clear_begin; r < clear_end; ++r)
        if (r < first || r >= end)
            std::memset(cells_out + int64_t(r) * image_width, 0,
                        size_t(image_width) * sizeof(double));
    for (int32_t r = first; r < end; ++r)
        if (!sweep_row(r)) return false;
    band_begin = dirty_begin = first;
    band_end = dirty_end = end;
    return true;
}

bool exact_coverage::build_edges(const point_d* points, const int32_t* ring_sizes,
                                 int32_t ring_count)
{
    edge_count = 0;
    int64_t total = 0;
    for (int32_t i = 0; i < ring_count; ++i)
        if (ring_sizes[i] > 0) total += ring_sizes[i];
    if (total > INT32_MAX) return false; // edges are counted in 32 bits
    // The negated test also catches NaN.
    for (int64_t k = 0; k < total; ++k)
        if (!(std::fabs(points[k].x) <= coordinate_limit) ||
            !(std::fabs(points[k].y) <= coordinate_limit))
            return true;
    if (!reserve(edges, edge_capacity, total)) return false;

    const double w = image_width, h = image_height;
    const point_d* ring = points;
    for (int32_t i = 0; i < ring_count; ++i) {
        const int32_t n = ring_sizes[i];
        if (n <= 0) continue;
        for (int32_t j = 0; j < n && n >= 2; ++j) {
            const point_d& a = ring[j];
            const point_d& b = ring[j + 1 == n ? 0 : j + 1];
            // Horizontal edges bound no area and change no winding.
            if (a.y == b.y) continue;
            const bool down = a.y < b.y;
            const point_d& top = down ? a : b;
            const point_d& bottom = down ? b : a;
            if (bottom.y <= 0 || top.y >= h) continue;
            // Right of the image an edge changes the winding only of points
            // right of the image.
            if (a.x >= w && b.x >= w) continue;
            edges[edge_count++] = {top.x, top.y, bottom.x, bottom.y, down ? 1 : -1};
        }
        ring += n;
    }
    return true;
}

bool exact_coverage::bucket_rows()
{
    const int32_t h = image_height;
    if (!reserve(row_first, row_first_capacity, int64_t(h) + 2)) return false;
    std::memset(row_first, 0, size_t(h + 2) * sizeof(int64_t));

    // Rows [first, last] an edge reaches with positive height.
    auto rows_of = [h](const edge& e, int32_t& first, int32_t& last) {
        first = e.y_top <= 0 ? 0 : int32_t(std::floor(e.y_top));
        last = e.y_bottom >= h ? h - 1 : int32_t(std::ceil(e.y_bottom)) - 1;
    };
    // Counts as a difference array, then per-row counts, then row starts.
    for (int32_t i = 0; i < edge_count; ++i) {
        int32_t first, last;
        rows_of(edges[i], first, last);
        row_first[first + 1] += 1;
        row_first[last + 2] -= 1;
    }
    for (int32_t r = 1; r <= h; ++r) row_first[r + 1] += row_first[r];
    for (int32_t r = 1; r <= h; ++r) row_first[r] += row_first[r - 1];
    if (!reserve(row_edges, row_edges_capacity, row_first[h])) return false;

    // row_first[r] serves as row r's cursor, then is shifted back.
    for (int32_t i = 0; i < edge_count; ++i) {
        int32_t first, last;
        rows_of(edges[i], first, last);
        for (int32_t r = first; r <= last; ++r) row_edges[row_first[r]++] = i;
    }
    for (int32_t r = h; r > 0; --r) row_first[r] = row_first[r - 1];
    row_first[0] = 0;
    return true;
}

double exact_coverage::x_at(const edge& e, double y)
{
    if (y <= e.y_top) return e.x_top;
    if (y >= e.y_bottom) return e.x_bottom;
    const double t = (y - e.y_top) / (e.y_bottom - e.y_top);
    return e.x_top + t * (e.x_bottom - e.x_top);
}

bool exact_coverage::sweep_row(int32_t row)
{
    const int32_t w = image_width;
    double* out = cells_out + int64_t(row) * w;
    const int64_t begin = row_first[row];
    const int64_t n = row_first[row + 1] - begin;
    if (n == 0) {
        // No edge crosses the row: the winding is 0 throughout.
        std::memset(out, 0, size_t(w) * sizeof(double));
        return true;
    }
    if (!reserve(strip, strip_capacity, n) ||
        !reserve(heights, heights_capacity, 2 * n) ||
        !reserve(active, active_capacity, n) || !reserve(scratch, scratch_capacity, n))
        return false;

    const double top = row, bottom = row + 1.0;
    int32_t m = 0;
    for (int64_t k = 0; k < n; ++k) {
        const int32_t i = row_edges[begin + k];
        const edge& e = edges[i];
        const double low = e.y_top > top ? e.y_top : top;
        const double high = e.y_bottom < bottom ? e.y_bottom : bottom;
        if (high <= low) continue;
        strip[m] = {low, high, low, 0.0, std::nan(""), i, e.winding, 0};
        heights[2 * m] = low;
        heights[2 * m + 1] = high;
        ++m;
    }
    std::sort(strip, strip + m,
              [](const strip_edge& a, const strip_edge& b) { return a.y_low < b.y_low; });
    std::sort(heights, heights + 2 * m);
    const int64_t height_count = std::unique(heights, heights + 2 * m) - heights;

    active_count = 0;
    int32_t next = 0;
    for (int64_t k = 0; k + 1 < height_count; ++k) {
        const double y_a = heights[k], y_b = heights[k + 1];
        int32_t kept = 0;
        for (int32_t i = 0; i < active_count; ++i) {
            strip_edge& s = strip[active[i].strip];
            if (s.y_high <= y_a)
                end_run(s, s.y_high);
            else
                active[kept++] = active[i];
        }
        active_count = kept;
        while (next < m && strip[next].y_low <= y_a) {
            active[active_count++] = {0.0, 0.0, next};
            ++next;
        }
        if (active_count > 0 && !sweep_slabs(y_a, y_b)) return false;
    }
    for (int32_t i = 0; i < active_count; ++i) {
        strip_edge& s = strip[active[i].strip];
        end_run(s, s.y_high);
    }

    double running = 0;
    for (int32_t c = 0; c < w; ++c) {
        running += cover[c];
        const double v = area[c] + running;
        // Rounding can stray a few ulps outside the unit interval.
        out[c] = v < 0 ? 0 : v > 1 ? 1 : v;
    }
    std::memset(area, 0, (size_t(w) + 1) * sizeof(double));
    std::memset(cover, 0, (size_t(w) + 1) * sizeof(double));
    return true;
}

bool exact_coverage::sweep_slabs(double y_a, double y_b)
{
    for (int32_t i = 0; i < active_count; ++i) {
        strip_edge& s = strip[active[i].strip];
        const edge& e = edges[s.edge];
        // An edge that spanned the slab before has its x here already, from
        // the same x_at at the same height.
        active[i].first = s.x_saved_at == y_a ? s.x_saved : x_at(e, y_a);
        active[i].second = x_at(e, y_b);
        s.x_saved = active[i].second;
        s.x_saved_at = y_b;
    }
    auto by_keys = [](const keyed& a, const keyed& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    };
    auto unnoted = [](const keyed&, const keyed&) { return true; };
    insertion_sort(active, active_count, by_keys, unnoted);

    // Sorted by x at the top, with x at the foot never decreasing: no two
    // edges pass each other (the sort below would move nothing).
    bool passing = false;
    for (int32_t i = 1; i < active_count && !passing; ++i)
        passing = active[i].second < active[i - 1].second;
    if (!passing) {
        walk(y_a);
        return true;
    }

    // Sorting again by x at the slab's foot moves each edge past exactly the
    // edges it crosses. A crossing height computed to lie on y_a or y_b is
    // dropped: there the two x's are within rounding, as where one edge runs
    // through the other's end point (that x exact, the other interpolated)
    // and they stand in either order. So once an edge passes another, the
    // slab is never walked in its top order, which would be wrong for the
    // whole slab: every piece between crossings, the first and an only one
    // included, is walked in its order at the piece's middle. That order is
    // wrong for a pair only where the two stay within rounding of each other
    // over the piece, and then costs no more than that gap times its height.
    for (int32_t i = 0; i < active_count; ++i)
        scratch[i] = {active[i].second, active[i].first, active[i].strip};
    int64_t crossing_count = 0;
    bool room = true;
    auto record = [&](const keyed& v, const keyed& u) {
        const double left = v.second - u.second; // at y_a, v right of u
        const double right = u.first - v.first;  // at y_b, v left of u
        const double y = y_a + (y_b - y_a) * (left / (left + right));
        if (!(y > y_a && y < y_b)) return true;
        if (!reserve(crossings, crossings_capacity, crossing_count + 1, crossing_count)) {
            room = false;
            return false;
        }
        crossings[crossing_count++] = y;
        return true;
    };
    insertion_sort(scratch, active_count, by_keys, record);
    if (!room) return false;

    std::sort(crossings, crossings + crossing_count);
    crossing_count = std::unique(crossings, crossings + crossing_count) - crossings;

    // An edge that passes no other keeps its place through the slab, so only
    // the places from the first to the last where the orders at the top and
    // at the foot differ change hands, and the edges left of them wind alike
    // throughout: after the first piece, which follows the edges that came
    // and went at y_a, only those places are sorted and walked again.
    int32_t moved_begin = 0, moved_end = active_count;
    while (moved_begin < moved_end &&
           scratch[moved_begin].strip == active[moved_begin].strip)
        ++moved_begin;
    while (moved_end > moved_begin &&
           scratch[moved_end - 1].strip == active[moved_end - 1].strip)
        --moved_end;
    int32_t winding_left = 0;
    for (int32_t i = 0; i < moved_begin; ++i)
        winding_left += strip[active[i].strip].winding;

    auto by_x = [](const keyed& a, const keyed& b) { return a.first < b.first; };
    double y_0 = y_a;
    for (int64_t k = 0; k <= crossing_count; ++k) {
        const double y_1 = k < crossing_count ? crossings[k] : y_b;
        // No two edges cross inside the slab [y_0, y_1]: their order at its
        // middle is their order throughout.
        const double middle = 0.5 * (y_0 + y_1);
        for (int32_t i = moved_begin; i < moved_end; ++i)
            active[i].first = x_at(edges[strip[active[i].strip].edge], middle);
        insertion_sort(active + moved_begin, moved_end - moved_begin, by_x, unnoted);
        if (k == 0)
            walk(y_0);
        else
            walk(y_0, moved_begin, moved_end, winding_left);
        y_0 = y_1;
    }
    return true;
}

void exact_coverage::walk(double y_start)
{
    walk(y_start, 0, active_count, 0);
}

void exact_coverage::walk(double y_start, int32_t begin, int32_t end, int32_t winding)
{
    for (int32_t i = begin; i < end; ++i) {
        strip_edge& s = strip[active[i].strip];
        const bool before = non_zero ? winding != 0 : (winding & 1) != 0;
        winding += s.winding;
        const bool after = non_zero ? winding != 0 : (winding & 1) != 0;
        const int32_t role = int32_t(after) - int32_t(before);
        if (role != s.run_role) {
            end_run(s, y_start);
            s.run_role = role;
            s.run_start = y_start;
        }
    }
}

void exact_coverage::end_run(strip_edge& s, double y_end)
{
    if (s.run_role != 0 && y_end > s.run_start) {
        const edge& e = edges[s.edge];
        accumulate(x_at(e, s.run_start), s.run_start, x_at(e, y_end), y_end,
                   double(s.run_role));
    }
    s.run_role = 0;
    s.run_start = y_end;
}

void exact_coverage::accumulate(double x0, double y0, double x1, double y1, double role)
{
    // Walked from the left end to the right end, one column at a time.
    const bool flip = x1 < x0;
    const double x_left = flip ? x1 : x0, y_left = flip ? y1 : y0;
    const double x_right = flip ? x0 : x1, y_right = flip ? y0 : y1;
    if (x_left >= image_width) return;
    if (x_right <= 0) {
        // Left of the image: every column lies wholly right of it.
        cover[0] += role * (y1 - y0);
        return;
    }
    auto y_at = [&](double x) {
        return y_left + (x - x_left) / (x_right - x_left) * (y_right - y_left);
    };

    double x = x_left, y = y_left;
    int32_t column = 0;
    if (x_left < 0) {
        const double y_edge = y_at(0.0);
        cover[0] += role * std::fabs(y_edge - y);
        x = 0;
        y = y_edge;
    } else {
        column = int32_t(x_left);
    }
    const int32_t last = image_width - 1;
    for (;;) {
        // The piece [x, x_end] lies in this column: the area right of it is
        // its height times the mean distance to the column's right side, and
        // every later column lies wholly right of it.
        const double column_right = double(column) + 1.0;
        const bool ends = x_right <= column_right;
        const double x_end = ends ? x_right : column_right;
        const double y_end = ends ? y_right : y_at(column_right);
        const double dy = role * std::fabs(y_end - y);
        area[column] += dy * (column_right - 0.5 * (x + x_end));
        cover[column + 1] += dy;
        if (ends || column == last) return;
        x = x_end;
        y = y_end;
        ++column;
    }
}
