/*
 * Deals each ring's edges out to horizontal bands in one walk, leaving every band with closed
 * contours of its own. For each edge, place finds the bands of its two ends, and each band between
 * them either extends its open chain or starts a new one, after close_chain has ended any older
 * one. Chains still open at the end of a ring are closed before the next ring begins. used_bands
 * stays 0 until the whole walk succeeds, so a failed build shows no bands.
 */
#include "fillers/freetype/freetype_bands.h"

#include <cstring>
#include <new>

namespace {

// Grows array to hold at least need entries, keeping the first used ones.
template <class T> bool reserve(T*& array, int32_t& capacity, int32_t used, int64_t need)
{
    if (need <= capacity) return true;
    // Doubling keeps the total copying proportional to the points pushed, though push_point asks
    // for only one more entry at a time.
    int64_t size = capacity < 256 ? 256 : int64_t(capacity) * 2;
    if (size < need) size = need;
    if (size > INT32_MAX) return false;
    T* bigger = new (std::nothrow) T[size_t(size)];
    if (!bigger) return false;
    if (used > 0) std::memcpy(bigger, array, size_t(used) * sizeof(T));
    delete[] array;
    array = bigger;
    capacity = int32_t(size);
    return true;
}

} // namespace

freetype_bands::~freetype_bands()
{
    // Runs to band_capacity, not used_bands, because bands beyond the last build's count still own
    // arrays from earlier builds.
    for (int32_t i = 0; i < band_capacity; ++i) {
        delete[] bands[i].points;
        delete[] bands[i].contour_ends;
    }
    delete[] bands;
    delete[] open_bands;
}

bool freetype_bands::grow_bands(int32_t count)
{
    if (count <= band_capacity) return true;
    // Both arrays are allocated before either old one is freed, so a failure leaves the present
    // bands intact.
    band_store* bigger = new (std::nothrow) band_store[count];
    int32_t* open = new (std::nothrow) int32_t[count];
    if (!bigger || !open) {
        delete[] bigger;
        delete[] open;
        return false;
    }
    // The arrays move over with their owners.
    for (int32_t i = 0; i < band_capacity; ++i) bigger[i] = bands[i];
    // band_store has no destructor, so this frees the records but not the point arrays just handed
    // over. open_bands needs no copy, as build refills it for each ring.
    delete[] bands;
    delete[] open_bands;
    bands = bigger;
    open_bands = open;
    band_capacity = count;
    return true;
}

freetype_bands::band_place freetype_bands::place(FT_Pos y) const
{
    // The multiplication guesses, the integer checks make it exact: a point
    // on a band line must land in the band above it.
    const int64_t d = int64_t(y) - base;
    const double t = double(d) * per_height;
    // The cast truncates towards zero, so negative values need the step down: with height 640 and
    // d = -64, t is -0.1, k starts at 0 and becomes -1. If rounding put d = 1280 just under 2, k =
    // 1 would be raised to 2 by the integer check.
    int64_t k = int64_t(t);
    if (double(k) > t) --k;
    if (k * height > d)
        --k;
    else if ((k + 1) * height <= d)
        ++k;
    return {k, k * height == d};
}

bool freetype_bands::push_point(band_store& b, FT_Vector p)
{
    if (b.point_count == b.point_capacity &&
        !reserve(b.points, b.point_capacity, b.point_count, int64_t(b.point_count) + 1))
        return false;
    b.points[b.point_count++] = p;
    return true;
}

bool freetype_bands::close_chain(band_store& b, int32_t ring_edges)
{
    // Chains hold consecutive edges only, so one that starts at edge 0 and ends at the last edge
    // never left the band.
    if (b.first_edge == 0 && b.last_edge == ring_edges - 1) {
        // The whole ring: its last point repeats its first.
        --b.point_count;
    } else {
        // The detour leaves at the height of the chain's last point and returns at the height of
        // its first; the contour's implicit closing edge then runs horizontally back to the start.
        const FT_Vector end = {closure, b.points[b.point_count - 1].y};
        const FT_Vector back = {closure, b.points[b.chain_start].y};
        if (!push_point(b, end) || !push_point(b, back)) return false;
    }
    if (b.contour_count == b.contour_capacity &&
        !reserve(b.contour_ends, b.contour_capacity, b.contour_count,
                 int64_t(b.contour_count) + 1))
        return false;
    b.contour_ends[b.contour_count++] = b.point_count - 1;
    b.last_edge = -1;
    return true;
}

bool freetype_bands::build(const FT_Vector* points, const int32_t* contour_ends,
                           int32_t contour_count, int32_t first_row, int32_t last_row,
                           int32_t band_rows, FT_Pos closure_x)
{
    used_bands = 0;
    if (band_rows < 1 || last_row <= first_row || contour_count < 0) return false;
    // Rounds up: 10 rows in bands of 4 make (10 + 3) / 4 = 3 bands, of 4, 4 and 2 rows.
    const int64_t count = (int64_t(last_row) - first_row + band_rows - 1) / band_rows;
    if (count > INT32_MAX || !grow_bands(int32_t(count))) return false;
    for (int32_t k = 0; k < int32_t(count); ++k) {
        bands[k].point_count = 0;
        bands[k].contour_count = 0;
        bands[k].last_edge = -1;
        bands[k].ring_mark = -1;
    }
    first = first_row;
    last = last_row;
    rows_per_band = band_rows;
    base = FT_Pos(first_row) * 64;
    height = FT_Pos(band_rows) * 64;
    per_height = 1.0 / double(height);
    closure = closure_x;
    const FT_Pos top = FT_Pos(last_row) * 64;

    int32_t start = 0;
    for (int32_t c = 0; c < contour_count; ++c) {
        const int32_t stop = contour_ends[c] + 1;
        const int32_t n = stop - start;
        const FT_Vector* p = points + start;
        open_count = 0;
        // Read before the loop, so every contour must have at least one point. The result is kept
        // for the edge that closes the ring.
        const band_place first_place = place(p[0].y);
        band_place a_place = first_place;
        for (int32_t i = 0; i < n; ++i) {
            const FT_Vector& a = p[i];
            const FT_Vector& b = p[i + 1 == n ? 0 : i + 1];
            const band_place b_place = i + 1 == n ? first_place : place(b.y);
            const bool a_low = a.y <= b.y;
            const band_place lo = a_low ? a_place : b_place;
            const band_place hi = a_low ? b_place : a_place;
            const FT_Pos lo_y = a_low ? a.y : b.y;
            a_place = b_place;
            // Bands from the one holding the low end up to the one holding
            // the high end, less that one when the high end is on its line.
            int64_t k0 = lo.index;
            // With base 0 and height 640, an edge from y = 0 to 640 has its high end on band 1's
            // line and goes to band 0 only. A horizontal edge at 640 gets k0 = 1 and k1 = 0, so
            // the loop is empty.
            int64_t k1 = hi.on_line ? hi.index - 1 : hi.index;
            if (k0 < 0) k0 = 0;
            if (k1 >= count) k1 = count - 1;
            // A short last band still spans a full height in place(), so edges wholly above
            // last_row could otherwise land in it.
            if (lo_y >= top) continue;
            for (int64_t k = k0; k <= k1; ++k) {
                band_store& s = bands[k];
                if (s.ring_mark == c && s.last_edge == i - 1 && s.last_edge >= 0) {
                    if (!push_point(s, b)) return false;
                } else {
                    // A band is listed once per ring however often the ring re-enters it, so
                    // open_count cannot outgrow open_bands.
                    if (s.ring_mark != c) {
                        s.ring_mark = c;
                        open_bands[open_count++] = int32_t(k);
                    } else if (s.last_edge >= 0 && !close_chain(s, n)) {
                        return false;
                    }
                    s.chain_start = s.point_count;
                    s.first_edge = i;
                    if (!push_point(s, a) || !push_point(s, b)) return false;
                }
                s.last_edge = i;
            }
        }
        for (int32_t j = 0; j < open_count; ++j) {
            band_store& s = bands[open_bands[j]];
            if (s.last_edge >= 0 && !close_chain(s, n)) return false;
        }
        start = stop;
    }
    used_bands = int32_t(count);
    return true;
}

freetype_bands::band freetype_bands::get(int32_t index) const
{
    // index is not checked and must lie in [0, band_count()). In the 10-row case above with
    // first_row 0, index 2 gives rows [8, 10), cut short by last.
    const band_store& s = bands[index];
    const int32_t row_begin = first + index * rows_per_band;
    const int32_t row_end =
        row_begin + rows_per_band < last ? row_begin + rows_per_band : last;
    return {s.points, s.point_count, s.contour_ends, s.contour_count, row_begin, row_end};
}
