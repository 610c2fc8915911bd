#include "fillers/accumulation/crossing_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "fillers/accumulation/accumulation_buffer.h"
#include "fillers/accumulation/pixel_run.h"

#if defined(ACCUMULATION_SSE2)
#include <emmintrin.h>
#endif

namespace {

// ceil of v >= 0 below 2^31, without a library call.
inline double ceil_non_negative(double v)
{
    const double f = double(int64_t(v));
    return f < v ? f + 1 : f;
}

// Rounds to the nearest integer, ties to even, for |v| < 2^51: adding
// 1.5 * 2^52 leaves no fraction bits, so the addition itself rounds. Odd,
// so an edge and its reverse cancel exactly.
inline double nearest(double v)
{
    return (v + 6755399441055744.0) - 6755399441055744.0;
}

// Written out: std::fmin and std::fmax are library calls here. Without
// branches on SSE2 (v is never NaN here, where the two forms differ).
inline double clamp_d(double v, double low, double high)
{
#if defined(ACCUMULATION_SSE2)
    return _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(v), _mm_set_sd(low)), _mm_set_sd(high)));
#else
    return v < low ? low : v > high ? high : v;
#endif
}

inline bool on_side(double x, double y)
{
    return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
}

template <class point_type>
inline bool same_side_line(const point_type& a, const point_type& b)
{
    return (a.x == b.x && (a.x == 0.0 || a.x == 1.0)) || (a.y == b.y && (a.y == 0.0 || a.y == 1.0));
}

// Where a point on the square's side lies going round it clockwise (x
// right, y down) from the top left corner: 0 .. 4.
inline double round_the_side(double x, double y)
{
    const double left = 4.0 - y, bottom = y == 1.0 ? 3.0 - x : left;
    const double right = x == 1.0 ? 1.0 + y : bottom;
    return y == 0.0 ? x : right;
}

// Whether an edge from (x0, y0) to (x1, y1) runs from its greater end to
// its lesser (by x, then y). Crossing points are found walking from the
// lesser end, so that an edge traced back exactly is cut at exactly the
// same points and its pieces cancel with the earlier ones'.
inline bool backward(double x0, double y0, double x1, double y1)
{
    return x1 < x0 || (x1 == x0 && y1 < y0);
}

// The pixels an edge from (x0, y0) to (x1, y1) inside the image starts and
// ends in: the one it leaves its start into and the one it comes into its
// end from (a point on a pixel line belongs to the pixel the edge is in).
struct end_pixels
{
    int32_t first_column, first_row, last_column, last_row;
};
// The column (or row) an edge starting at v and moving by d leaves its
// start into.
inline int32_t start_index(double v, double d)
{
    return d < 0 ? int32_t(ceil_non_negative(v)) - 1 : int32_t(v);
}
inline end_pixels ends_of(double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    end_pixels e;
    e.first_column = start_index(x0, dx);
    e.first_row = start_index(y0, dy);
    e.last_column = dx > 0 ? int32_t(ceil_non_negative(x1)) - 1
                    : dx < 0 ? int32_t(x1) : e.first_column;
    e.last_row = dy > 0 ? int32_t(ceil_non_negative(y1)) - 1 : dy < 0 ? int32_t(y1) : e.first_row;
    return e;
}

// Twice the signed area of the triangle a, b, c.
inline double orientation(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Whether segments p and q cross, touch or overlap; collinear segments whose
// boxes meet count as meeting.
bool segments_meet(double px0, double py0, double px1, double py1, double qx0, double qy0,
                   double qx1, double qy1)
{
    const double p_low_x = px0 < px1 ? px0 : px1, p_high_x = px0 < px1 ? px1 : px0;
    const double q_low_x = qx0 < qx1 ? qx0 : qx1, q_high_x = qx0 < qx1 ? qx1 : qx0;
    if (p_high_x < q_low_x || q_high_x < p_low_x) return false;
    const double p_low_y = py0 < py1 ? py0 : py1, p_high_y = py0 < py1 ? py1 : py0;
    const double q_low_y = qy0 < qy1 ? qy0 : qy1, q_high_y = qy0 < qy1 ? qy1 : qy0;
    if (p_high_y < q_low_y || q_high_y < p_low_y) return false;
    const double d1 = orientation(qx0, qy0, qx1, qy1, px0, py0);
    const double d2 = orientation(qx0, qy0, qx1, qy1, px1, py1);
    if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0)) return false;
    const double d3 = orientation(px0, py0, px1, py1, qx0, qy0);
    const double d4 = orientation(px0, py0, px1, py1, qx1, qy1);
    return !((d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0));
}

// An edge from (x0, y0) to (x1, y1) inside the image walked across the row
// and column lines it crosses, in its own direction, from the pixel it
// leaves its start into. A crossing lies exactly on its line and its other
// coordinate is found from the edge's lesser end (backward).
struct line_walk
{
    double x0, y0, x1, y1, dx, dy;
    int32_t step_x, step_y;
    int32_t column, row; // the pixel the walk is in
    double line_x, line_y; // the next column and row line
    double tx, ty;         // where along the edge it meets them
    bool reversed;

    line_walk(double ax, double ay, double bx, double by)
        : x0(ax), y0(ay), x1(bx), y1(by), dx(bx - ax), dy(by - ay)
    {
        step_x = dx > 0 ? 1 : -1;
        step_y = dy > 0 ? 1 : -1;
        column = start_index(x0, dx);
        row = start_index(y0, dy);
        line_x = dx > 0 ? double(column) + 1 : double(column);
        line_y = dy > 0 ? double(row) + 1 : double(row);
        tx = dx != 0 ? (line_x - x0) / dx : 2.0;
        ty = dy != 0 ? (line_y - y0) / dy : 2.0;
        reversed = backward(x0, y0, x1, y1);
    }
    // In the pixel of its end.
    bool at_end() const { return tx >= 1.0 && ty >= 1.0; }
    // Across the nearer line, or both at a corner: where, then into the
    // pixel beyond.
    __attribute__((always_inline)) void step(double& nx, double& ny)
    {
        const bool across_column = tx <= ty, across_row = ty <= tx;
        if (!reversed) {
            nx = across_column ? line_x : x0 + ty * dx;
            ny = across_row ? line_y : y0 + tx * dy;
        } else {
            nx = across_column ? line_x : x1 + ((line_y - y1) / -dy) * -dx;
            ny = across_row ? line_y : y1 + ((line_x - x1) / -dx) * -dy;
        }
        if (across_column) {
            line_x += step_x;
            column += step_x;
            tx = (line_x - x0) / dx;
        }
        if (across_row) {
            line_y += step_y;
            row += step_y;
            ty = (line_y - y0) / dy;
        }
    }
};

} // namespace

// What a strand of two points is: on_side_only when it has no length or
// lies along one side line, simple when both ends are on the side, other
// otherwise. Without branches on the points on SSE2.
inline int32_t crossing_pixels::chord_kind(const point& a, const point& b)
{
#if defined(ACCUMULATION_SSE2)
    const __m128d pa = _mm_loadu_pd(&a.x), pb = _mm_loadu_pd(&b.x);
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d side_a = _mm_or_pd(_mm_cmpeq_pd(pa, zero), _mm_cmpeq_pd(pa, one));
    const __m128d side_b = _mm_or_pd(_mm_cmpeq_pd(pb, zero), _mm_cmpeq_pd(pb, one));
    const __m128d same = _mm_cmpeq_pd(pa, pb);
    if (_mm_movemask_pd(same) == 3 || _mm_movemask_pd(_mm_and_pd(same, side_a)) != 0)
        return on_side_only;
    return _mm_movemask_pd(side_a) != 0 && _mm_movemask_pd(side_b) != 0 ? simple : other;
#else
    if ((a.x == b.x && a.y == b.y) || same_side_line(a, b)) return on_side_only;
    return on_side(a.x, a.y) && on_side(b.x, b.y) ? simple : other;
#endif
}

crossing_pixels::~crossing_pixels()
{
    delete[] states;
}

bool crossing_pixels::reserve_image(int32_t width, int32_t height)
{
    const int64_t count = int64_t(std::max(width, 0)) * std::max(height, 0);
    if (count <= pixel_capacity) return true;
    pixel_state* more = new (std::nothrow) pixel_state[size_t(count)]();
    if (!more) return false;
    delete[] states;
    states = more;
    pixel_capacity = count;
    return true;
}

// Appends a point to the open strand as walked, keeping the area of its
// fan of triangles from the strand's first point, which bounds what
// replacing the strand by its chord would change.
inline void crossing_pixels::push_point(double x, double y)
{
    const point& last = points.back();
    if (last.x == x && last.y == y) return;
    const point& first = points[size_t(open_first)];
    const double twice = orientation(first.x, first.y, last.x, last.y, x, y);
    open_fan += std::fabs(twice);
    open_signed += twice;
    point* q = points.add();
    q->x = x;
    q->y = y;
}

// The open strand's points from the second on, walked again: a vertex is
// dropped while the triangle it spans with its neighbours fits the budget.
void crossing_pixels::simplify_open()
{
    const size_t first = size_t(open_first);
    size_t n = first + 1;
    for (size_t k = first + 1; k < points.size(); ++k) {
        const point c = points[k];
        while (n - first >= 2) {
            const point& a = points[n - 2];
            const point& v = points[n - 1];
            const double twice = orientation(a.x, a.y, v.x, v.y, c.x, c.y);
            const double area = 0.5 * (twice < 0 ? -twice : twice);
            if (area > budget_left) break;
            budget_left -= area;
            --n;
        }
        const point& last = points[n - 1];
        if (last.x == c.x && last.y == c.y) continue;
        points[n++] = c;
    }
    points.resize(n);
}

// Opens a strand at (x, y) in the pixel at column, row (cell); none is open.
inline void crossing_pixels::open_strand(uint32_t cell, int32_t column, int32_t row, double x,
                                         double y)
{
    open = true;
    open_cell = cell;
    open_column = column;
    open_row = row;
    open_first = int32_t(points.size());
    // Its pixel's state is read when it closes, by when this has brought it
    // in: most strands are the first in their pixel, far from the last
    // one's in memory.
    __builtin_prefetch(states + cell, 1);
    open_fan = 0;
    open_signed = 0;
    open_cells_added = false;
    point* q = points.add();
    q->x = x;
    q->y = y;
}

void crossing_pixels::add_piece(int32_t column, int32_t row, double ax, double ay,
                                double bx, double by)
{
    if (column >= image_width || column < 0 || row < 0 || row >= image_height) return;
    if (ax == bx && ay == by) return;
    const uint32_t cell = uint32_t(row) * uint32_t(image_width) + uint32_t(column);
    try {
        if (!open || cell != open_cell || points.back().x != ax || points.back().y != ay) {
            close_strand();
            open_strand(cell, column, row, ax, ay);
        }
        push_point(bx, by);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
}

void crossing_pixels::close_strand()
{
    if (!open) return;
    open = false;
    const bool first_of_ring = ring_first_open;
    ring_first_open = false;
    const size_t first = size_t(open_first);
    int32_t count = int32_t(points.size() - first);
    if (count < 2) {
        points.resize(first);
        return;
    }
    if (!open_cells_added)
        add_cells(open_column, open_row, points[first], points.back(), open_signed);
    budget_left = simplify_budget - double(states[open_cell].given_up);
    int32_t kind;
    if (count == 2 || 0.5 * open_fan <= budget_left) {
        // Most strands: their chord, within the budget.
        if (count > 2) {
            budget_left -= 0.5 * open_fan;
            points[first + 1] = points.back();
            points.resize(first + 2);
            count = 2;
        }
        kind = chord_kind(points[first], points[first + 1]);
    } else if (count == 3) {
        // A corner of the outline inside the pixel (the commonest that does
        // not fit): kept whole. It turns both ways when its two steps go
        // opposite ways in x and in y.
        const point &a = points[first], &b = points[first + 1], &c = points[first + 2];
        const bool turns = (b.x - a.x) * (c.x - b.x) < 0 && (b.y - a.y) * (c.y - b.y) < 0;
        kind = !turns && on_side(a.x, a.y) && on_side(c.x, c.y) && !on_side(b.x, b.y) &&
                       !(a.x == c.x && a.y == c.y)
                   ? simple
                   : other;
    } else {
        kind = close_rough();
        count = int32_t(points.size() - first);
    }
    try {
        if (strands.size() >= most_strands) throw std::bad_alloc();
        strand* t = strands.add();
        t->cell = open_cell;
        t->first = open_first;
        t->count = count;
        t->next = -1;
        t->kind = kind;
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
        return;
    }
    states[open_cell].given_up = float(simplify_budget - budget_left);
    const int32_t index = int32_t(strands.size()) - 1;
    if (count < 2)
        return;
    if (first_of_ring)
        ring_first = index;
    else
        link(index);
}

// The open strand of more than two points that does not fit as its chord:
// simplified where it can be, then judged as it stands. Its kind.
int32_t crossing_pixels::close_rough()
{
    int32_t count = int32_t(points.size()) - open_first;
    auto turns_both_ways = [&] {
        const point* p = points.data() + open_first;
#if defined(ACCUMULATION_SSE2)
        // x and y at once: any step up and any step down in each.
        __m128d rises = _mm_setzero_pd(), falls = _mm_setzero_pd();
        __m128d last = _mm_loadu_pd(&p[0].x);
        for (int32_t k = 1; k < count; ++k) {
            const __m128d next = _mm_loadu_pd(&p[k].x);
            rises = _mm_or_pd(rises, _mm_cmpgt_pd(next, last));
            falls = _mm_or_pd(falls, _mm_cmplt_pd(next, last));
            last = next;
        }
        return _mm_movemask_pd(_mm_and_pd(rises, falls)) == 3;
#else
        bool right = false, left = false, down = false, up = false;
        for (int32_t k = 1; k < count; ++k) {
            right |= p[k].x > p[k - 1].x;
            left |= p[k].x < p[k - 1].x;
            down |= p[k].y > p[k - 1].y;
            up |= p[k].y < p[k - 1].y;
        }
        return right && left && down && up;
#endif
    };
    // Twice the fan's area from p[from] over the points up to p[to].
    auto fan = [&](int32_t from, int32_t to) {
        const point* p = points.data() + open_first;
#if defined(ACCUMULATION_SSE2)
        const __m128d apex = _mm_loadu_pd(&p[from].x);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll));
        __m128d sum = _mm_setzero_pd();
        __m128d a = _mm_sub_pd(_mm_loadu_pd(&p[from + 1].x), apex);
        for (int32_t k = from + 1; k < to; ++k) {
            const __m128d b = _mm_sub_pd(_mm_loadu_pd(&p[k + 1].x), apex);
            // (a.x b.y, a.y b.x): their difference is the triangle's.
            const __m128d products = _mm_mul_pd(a, _mm_shuffle_pd(b, b, 1));
            sum = _mm_add_sd(sum, _mm_and_pd(_mm_sub_sd(products, _mm_unpackhi_pd(products,
                                                                                    products)),
                                             magnitude));
            a = b;
        }
        return _mm_cvtsd_f64(sum);
#else
        double twice = 0;
        for (int32_t k = from + 1; k < to; ++k)
            twice += std::fabs(orientation(p[from].x, p[from].y, p[k].x, p[k].y, p[k + 1].x,
                                           p[k + 1].y));
        return twice;
#endif
    };
    // Two chords through its middle point first: each half's fan from its
    // own first point bounds what that half's chord changes, and a strand
    // that jitters along a curve mostly fits that way in one pass with no
    // branches on the data. One that does not, and turns both ways in x
    // and in y, loses vertices one by one; a monotone one stays whole.
    const int32_t middle = count / 2;
    const double twice = fan(0, middle) + fan(middle, count - 1);
    if (0.5 * twice <= budget_left) {
        budget_left -= 0.5 * twice;
        const point* p = points.data() + open_first;
        points[size_t(open_first) + 1] = p[middle];
        points[size_t(open_first) + 2] = points.back();
        points.resize(size_t(open_first) + 3);
        count = 3;
    } else if (turns_both_ways()) {
        simplify_open();
        count = int32_t(points.size()) - open_first;
    }
    const bool monotone = !turns_both_ways();
    const point* p = points.data() + open_first;
    // A strand simplified to a point (a loop within the budget) bounds
    // nothing; it is kept, unlinked, for the area its pixel gave up.
    if (count < 2) return on_side_only;
    if (count == 2) return chord_kind(p[0], p[1]);
    const point &a = p[0], &b = p[count - 1];
    int32_t kind = monotone ? simple : other;
    if (!on_side(a.x, a.y) || !on_side(b.x, b.y) || (a.x == b.x && a.y == b.y)) kind = other;
    for (int32_t k = 1; kind == simple && k + 1 < count; ++k)
        if (on_side(p[k].x, p[k].y)) kind = other;
    return kind;
}

// Twice the area between the strand and the pixel's right side is the
// sum over its pieces of their height times the sum of their ends' x, which
// is its fan's signed sum from p plus the terms its ends leave (the sum of
// cross(a, b) over the pieces, and of the change of x y along them). Units
// in the cells as the edge walk's kernel: cover the difference of the ends'
// quantised heights, the rest of it to the cell right of this one.
inline void crossing_pixels::add_cells(int32_t column, int32_t row, const point& p,
                                       const point& q, double twice_fan)
{
    const double twice = twice_fan + (p.x * q.y - p.y * q.x) + (q.x * q.y - p.x * p.y);
    add_area(column, row, p.y, q.y, (q.y - p.y) - 0.5 * twice);
}

// A piece's or strand's cover from height y0 to y1 in its pixel and its
// area right of it [pixels] into the cell at column, row and the one right
// of it. Quantised to the nearest unit, ties to even.
inline void crossing_pixels::add_area(int32_t column, int32_t row, double y0, double y1,
                                      double area)
{
    constexpr double one = accumulation_buffer::one_pixel;
#if defined(ACCUMULATION_SSE2)
    // The conversions round as nearest does, in the default rounding mode.
    const __m128i ends = _mm_cvtpd_epi32(_mm_set_pd(y0 * one, y1 * one));
    const int32_t cover = _mm_cvtsi128_si32(ends) - _mm_cvtsi128_si32(_mm_srli_si128(ends, 4));
    const int32_t here = _mm_cvtsd_si32(_mm_set_sd(area * one));
#else
    const int32_t cover = int32_t(nearest(y1 * one) - nearest(y0 * one));
    const int32_t here = int32_t(nearest(area * one));
#endif
    uint32_t* cell = fill_cells + ptrdiff_t(row) * fill_stride + column;
    cell[0] += uint32_t(here);
    cell[1] += uint32_t(cover - here);
}

void crossing_pixels::link(int32_t index)
{
    strand& s = strands[size_t(index)];
    uint32_t& owner = states[s.cell].owner;
    const uint32_t head = owner & head_bits;
    // The outline coming straight back through the pixel along the piece
    // it went by last (a stroke traced there and back): the two go when
    // the loop they make with the side fits the budget. Ends on the left
    // side must meet exactly, as the exact path reads the winding there
    // from them.
    if (head != 0 && s.count == 2 && s.kind == simple) {
        const strand& h = strands[head - 1];
        const point* p = points.data() + h.first;
        const point* q = points.data() + s.first;
        if (h.count == 2 && h.kind == simple && same_side_line(p[1], q[0]) &&
            same_side_line(q[1], p[0]) &&
            (p[1].x != 0.0 || (p[1].x == q[0].x && p[1].y == q[0].y)) &&
            (p[0].x != 0.0 || (p[0].x == q[1].x && p[0].y == q[1].y))) {
            const double t1 = orientation(p[0].x, p[0].y, p[1].x, p[1].y, q[0].x, q[0].y);
            const double t2 = orientation(p[0].x, p[0].y, q[0].x, q[0].y, q[1].x, q[1].y);
            const double area = 0.5 * ((t1 < 0 ? -t1 : t1) + (t2 < 0 ? -t2 : t2));
            if (double(states[s.cell].given_up) + area <= simplify_budget) {
                states[s.cell].given_up = float(double(states[s.cell].given_up) + area);
                owner = (owner & ~head_bits) | uint32_t(h.next + 1);
                return;
            }
        }
    }
    s.next = int32_t(head) - 1;
    // Listed at its second strand, an edge passing through included.
    const bool list = owner != 0 || s.kind == other;
    owner = (owner & ~head_bits) | uint32_t(index + 1);
    if (list && !(owner & listed_bit)) {
        try {
            *listed.add() = s.cell;
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
        owner |= listed_bit;
    }
}

// The part of edge e inside the pixel at column, row, in the pixel's own
// coordinates: where the edge crosses one of the pixel's lines that point
// lies exactly on it (0 or 1), the other coordinate at the same parameter.
// An end of the edge inside the pixel is kept as it is. False when the edge
// only touches the pixel.
bool crossing_pixels::clip_to_pixel(const long_edge& edge, int32_t column, int32_t row,
                                    point& a, point& b)
{
    // From the lesser end (backward), the piece then turned round.
    if (backward(edge.x0, edge.y0, edge.x1, edge.y1)) {
        const long_edge turned = {edge.x1, edge.y1, edge.x0, edge.y0, -1, false};
        return clip_to_pixel(turned, column, row, b, a);
    }
    const long_edge& e = edge;
    const double dx = e.x1 - e.x0, dy = e.y1 - e.y0;
    const double left = column, top = row;
    double t_in = 0, t_out = 1;
    double in_x = e.x0, in_y = e.y0, out_x = e.x1, out_y = e.y1;
    if (dx != 0) {
        const double enter_x = dx > 0 ? left : left + 1, leave_x = dx > 0 ? left + 1 : left;
        const double t_enter = (enter_x - e.x0) / dx, t_leave = (leave_x - e.x0) / dx;
        if (t_enter > t_in) {
            t_in = t_enter;
            in_x = enter_x;
            in_y = e.y0 + t_enter * dy;
        }
        if (t_leave < t_out) {
            t_out = t_leave;
            out_x = leave_x;
            out_y = e.y0 + t_leave * dy;
        }
    }
    if (dy != 0) {
        const double enter_y = dy > 0 ? top : top + 1, leave_y = dy > 0 ? top + 1 : top;
        const double t_enter = (enter_y - e.y0) / dy, t_leave = (leave_y - e.y0) / dy;
        if (t_enter > t_in) {
            t_in = t_enter;
            in_x = e.x0 + t_enter * dx;
            in_y = enter_y;
        } else if (t_enter == t_in && t_in > 0) {
            in_y = enter_y; // at a corner: on both lines
        }
        if (t_leave < t_out) {
            t_out = t_leave;
            out_x = e.x0 + t_leave * dx;
            out_y = leave_y;
        } else if (t_leave == t_out && t_out < 1) {
            out_y = leave_y;
        }
    }
    a = {clamp_d(in_x - left, 0.0, 1.0), clamp_d(in_y - top, 0.0, 1.0)};
    b = {clamp_d(out_x - left, 0.0, 1.0), clamp_d(out_y - top, 0.0, 1.0)};
    return t_in < t_out && !(a.x == b.x && a.y == b.y);
}

namespace {

uint64_t bits_of(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Of an edge from (ax, ay) to (bx, by); its reverse hashes otherwise.
size_t edge_hash(double ax, double ay, double bx, double by)
{
    uint64_t h = bits_of(ax) * 0x9e3779b97f4a7c15ull;
    h = (h ^ bits_of(ay)) * 0xc2b2ae3d27d4eb4full;
    h = (h ^ bits_of(bx)) * 0x165667b19e3779f9ull;
    h = (h ^ bits_of(by)) * 0x27d4eb2f165667c5ull;
    return size_t(h ^ (h >> 29));
}

} // namespace

int32_t crossing_pixels::match_reverse(const long_edge& e)
{
    size_t mask = edge_table.size() - 1;
    for (size_t at = edge_hash(e.x1, e.y1, e.x0, e.y0) & mask;; at = (at + 1) & mask) {
        const int32_t entry = edge_table[at];
        if (entry == 0) break;
        if (entry < 0) continue;
        const long_edge& f = long_edges[size_t(entry - 1)];
        if (f.x0 == e.x1 && f.y0 == e.y1 && f.x1 == e.x0 && f.y1 == e.y0) {
            edge_table[at] = -1;
            return entry - 1;
        }
    }
    // Not found: e goes in, the table first doubled when half full (every
    // edge of this fill put back in its place).
    const size_t index = long_edges.size() - 1; // e is the last
    if (2 * (index + 1) > edge_table.size()) {
        edge_table.assign(std::max<size_t>(64, 2 * edge_table.size()), 0);
        mask = edge_table.size() - 1;
        for (size_t k = 0; k < index; ++k) {
            long_edge& f = long_edges[k];
            if (f.cancelled || f.slot < 0) continue;
            size_t at = edge_hash(f.x0, f.y0, f.x1, f.y1) & mask;
            while (edge_table[at] != 0) at = (at + 1) & mask;
            edge_table[at] = int32_t(k + 1);
            f.slot = int32_t(at);
        }
    }
    size_t at = edge_hash(e.x0, e.y0, e.x1, e.y1) & mask;
    while (edge_table[at] > 0) at = (at + 1) & mask;
    edge_table[at] = int32_t(index + 1);
    long_edges[index].slot = int32_t(at);
    return -1;
}

// An edge inside the image that spans few pixels, cut at every row and
// column line it crosses, in its own direction; a cut point lies exactly on
// its line, so that a piece ending on a pixel's side has that coordinate
// exactly 0 or 1 there, and its other coordinate is found from the edge's
// lesser end (backward). The first piece may go on the open strand, the
// ones between are strands of their own, the last opens one.
void crossing_pixels::cut_short(double x0, double y0, double x1, double y1, int32_t span)
{
    line_walk walk(x0, y0, x1, y1);
    double cx = x0, cy = y0;
    if (walk.at_end()) {
        add_piece(walk.column, walk.row, clamp_d(x0 - walk.column, 0.0, 1.0),
                  clamp_d(y0 - walk.row, 0.0, 1.0), clamp_d(x1 - walk.column, 0.0, 1.0),
                  clamp_d(y1 - walk.row, 0.0, 1.0));
        return;
    }
    {
        const int32_t first_column = walk.column, first_row = walk.row;
        const double left = first_column, top = first_row;
        double nx, ny;
        walk.step(nx, ny);
        add_piece(first_column, first_row, clamp_d(cx - left, 0.0, 1.0),
                  clamp_d(cy - top, 0.0, 1.0), clamp_d(nx - left, 0.0, 1.0),
                  clamp_d(ny - top, 0.0, 1.0));
        close_strand();
        cx = nx;
        cy = ny;
    }
    if (!(walk.at_end())) {
        // The pieces between, each a whole strand from side to side, written
        // straight into room made for all of them; a pixel's first strand
        // is linked here, any later one by link.
        const int64_t most = int64_t(span) + 2;
        try {
            if (strands.size() + size_t(most) >= most_strands) throw std::bad_alloc();
            points.reserve(points.size() + size_t(2 * most));
            strands.reserve(strands.size() + size_t(most));
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
            return;
        }
        point* const point_base = points.begin();
        point* out = points.end();
        int32_t index = int32_t(strands.size());
        do {
            const int32_t piece_column = walk.column, piece_row = walk.row;
            double nx, ny;
            walk.step(nx, ny);
            const double left = piece_column, top = piece_row;
            const double ax = clamp_d(cx - left, 0.0, 1.0), ay = clamp_d(cy - top, 0.0, 1.0);
            const double bx = clamp_d(nx - left, 0.0, 1.0), by = clamp_d(ny - top, 0.0, 1.0);
            cx = nx;
            cy = ny;
            if (piece_column >= image_width || piece_column < 0 || piece_row < 0 ||
                piece_row >= image_height || (ax == bx && ay == by))
                continue;
            const uint32_t cell =
                uint32_t(piece_row) * uint32_t(image_width) + uint32_t(piece_column);
            out[0].x = ax;
            out[0].y = ay;
            out[1].x = bx;
            out[1].y = by;
            add_area(piece_column, piece_row, ay, by, (by - ay) * (1.0 - 0.5 * (ax + bx)));
            strand* t = strands.data() + index;
            t->cell = cell;
            t->first = int32_t(out - point_base);
            t->count = 2;
            t->next = -1;
            t->kind = same_side_line(out[0], out[1]) ? on_side_only : simple;
            out += 2;
            uint32_t& owner = states[cell].owner;
            if (owner == 0)
                owner = uint32_t(index + 1);
            else
                link(index);
            ++index;
        } while (!(walk.at_end()));
        points.resize(size_t(out - point_base));
        strands.resize(size_t(index));
    }
    // The last piece opens a strand (none is open since the first closed).
    if (walk.column >= image_width || walk.column < 0 || walk.row < 0 ||
        walk.row >= image_height)
        return;
    const double left = walk.column, top = walk.row;
    const double ax = clamp_d(cx - left, 0.0, 1.0), ay = clamp_d(cy - top, 0.0, 1.0);
    const double bx = clamp_d(x1 - left, 0.0, 1.0), by = clamp_d(y1 - top, 0.0, 1.0);
    if (ax == bx && ay == by) return;
    try {
        open_strand(uint32_t(walk.row) * uint32_t(image_width) + uint32_t(walk.column),
                    walk.column, walk.row, ax, ay);
        push_point(bx, by);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
}

void crossing_pixels::add_between(const long_edge& e)
{
    line_walk walk(e.x0, e.y0, e.x1, e.y1);
    double cx, cy;
    walk.step(cx, cy); // past the first piece
    while (!walk.at_end()) {
        const int32_t column = walk.column, row = walk.row;
        double nx, ny;
        walk.step(nx, ny);
        const double left = column, top = row;
        const point a = {clamp_d(cx - left, 0.0, 1.0), clamp_d(cy - top, 0.0, 1.0)};
        const point b = {clamp_d(nx - left, 0.0, 1.0), clamp_d(ny - top, 0.0, 1.0)};
        cx = nx;
        cy = ny;
        if (column < image_width && column >= 0 && row >= 0 && row < image_height)
            add_area(column, row, a.y, b.y, (b.y - a.y) * (1.0 - 0.5 * (a.x + b.x)));
    }
}

// Marks the pixels a long edge passes through between its first and last
// (as cut finds those), noting each in passing and listing a pixel that
// already had a strand. They are found row by row, as the columns the edge
// spans between the row's lines; a pixel it touches only at a corner may
// be noted too, and gives no piece when cut.
void crossing_pixels::mark_between(const long_edge& e, int32_t edge)
{
    const double x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
    const double dx = x1 - x0, dy = y1 - y0;
    const end_pixels ends = ends_of(x0, y0, x1, y1);
    const int32_t first_column = ends.first_column, first_row = ends.first_row;
    const int32_t last_column = ends.last_column, last_row = ends.last_row;
    const int32_t low_row = std::max(std::min(first_row, last_row), 0);
    const int32_t high_row = std::min(std::max(first_row, last_row), image_height - 1);
    const int32_t low_column = std::max(std::min(first_column, last_column), 0);
    const int32_t high_column = std::min(std::max(first_column, last_column), image_width - 1);
    if (low_row > high_row || low_column > high_column) return;
    // The rows and columns it spans bound the pixels it passes: one a row
    // plus one a column line crossed. Rounding at a row's lines may add a
    // column at either end of a row, so two more a row are allowed for.
    const size_t rows = size_t(high_row - low_row) + 1;
    const size_t most = 3 * rows + size_t(high_column - low_column) + 2;
    passing.reserve(passing.size() + most);
    listed.reserve(listed.size() + most);

    const uint32_t width = uint32_t(image_width);
    const uint32_t first_cell = uint32_t(first_row) * width + uint32_t(first_column);
    const uint32_t last_cell = uint32_t(last_row) * width + uint32_t(last_column);
    const double slope = dy != 0 ? dx / dy : 0.0; // [pixels of x per pixel of y]
    const double y_high = dy > 0 ? y1 : y0;
    const double x_at_low = dy > 0 ? x0 : x1, x_at_high = dy > 0 ? x1 : x0;
    const double right = image_width;
    pixel_state* const state_of = states;
    passing_piece* out = passing.end();
    uint32_t* const listed_base = listed.data();
    size_t listed_count = listed.size();
    double xa = dy == 0 ? x0 : x_at_low; // where the edge meets the row's top
    for (int32_t row = low_row; row <= high_row; ++row) {
        // The edge's columns between this row's lines.
        double xb = x1;
        if (dy != 0) {
            const double bottom = row + 1.0;
            xb = bottom >= y_high ? x_at_high : x0 + (bottom - y0) * slope;
        }
        const double x_low = clamp_d(xa < xb ? xa : xb, 0.0, right);
        const double x_high = clamp_d(xa < xb ? xb : xa, 0.0, right);
        if (dy != 0) xa = xb;
        const int32_t from = std::max(int32_t(x_low), low_column);
        const int32_t to = std::min(
            std::max(int32_t(ceil_non_negative(x_high)) - 1, int32_t(x_low)), high_column);
        const uint32_t row_cell = uint32_t(row) * width;
        for (int32_t column = from; column <= to; ++column) {
            const uint32_t cell = row_cell + uint32_t(column);
            if (cell == first_cell || cell == last_cell) continue;
            // A pixel's first strand marks it, its second lists it.
            uint32_t& owner = state_of[cell].owner;
            const uint32_t was = owner;
            owner = was | passing_bit | (was != 0 ? listed_bit : 0);
            if (was != 0 && !(was & listed_bit)) listed_base[listed_count++] = cell;
            out->cell = cell;
            out->edge = edge;
            ++out;
        }
    }
    passing.resize(size_t(out - passing.begin()));
    listed.resize(listed_count);
}

// An edge inside the image that crosses pixel lines. One that spans few
// pixels is cut whole (cut_short). Of a longer one, the first piece may go
// on the open strand and the last opens one; the pixels between are only
// marked, in correct (mark_between), which then cuts the edge in those of
// them where a second strand came.
void crossing_pixels::cut(double x0, double y0, double x1, double y1)
{
    const end_pixels ends = ends_of(x0, y0, x1, y1);
    const int32_t first_column = ends.first_column, first_row = ends.first_row;
    const int32_t last_column = ends.last_column, last_row = ends.last_row;
    // Most edges that leave their pixel span a few: cut and stored whole.
    const int32_t span = std::abs(last_column - first_column) + std::abs(last_row - first_row);
    if (span <= short_span) {
        cut_short(x0, y0, x1, y1, span);
        return;
    }
    const long_edge e = {x0, y0, x1, y1, -1, false};
    point a, b;
    // The first piece, from the edge's start (exactly, so that it may go on
    // the open strand) to the first line it crosses.
    if (clip_to_pixel(e, first_column, first_row, a, b))
        add_piece(first_column, first_row, a.x, a.y, b.x, b.y);
    close_strand();

    // The pixels between its ends are marked in correct, unless a later
    // edge traces this one back exactly: then neither gives pieces there.
    try {
        const int32_t edge = int32_t(long_edges.size());
        *long_edges.add() = e;
        if (edge_table.empty()) edge_table.assign(64, 0);
        const int32_t earlier = match_reverse(e);
        if (earlier >= 0) {
            long_edges[size_t(earlier)].cancelled = true;
            long_edges.resize(size_t(edge));
        }
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
        return;
    }

    // The last piece, from the last line it crosses to its end (exactly,
    // so that the next edge may go on).
    if (clip_to_pixel(e, last_column, last_row, a, b))
        add_piece(last_column, last_row, a.x, a.y, b.x, b.y);
}

bool crossing_pixels::add_ring(const matrix_f& m, const float* xs, const float* ys,
                               int32_t edge_count, int32_t width, int32_t height,
                               uint32_t* cells, ptrdiff_t stride, ring_bounds& box)
{
    if (int64_t(width) * height > pixel_capacity) return false;
    image_width = width;
    image_height = height;
    fill_cells = cells;
    fill_stride = stride;
    const double w = width, h = height;
    // Every point mapped once, as the edge walk maps it (pixel_run.h).
    try {
        mapped_x.resize(size_t(edge_count) + 1);
        mapped_y.resize(size_t(edge_count) + 1);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
        return false;
    }
    float* const mx = mapped_x.data();
    float* const my = mapped_y.data();
#if defined(ACCUMULATION_SSE2)
    if (wide)
        map_ring_avx2(m, xs, ys, edge_count + 1, mx, my, box);
    else
#endif
        map_ring<false>(m, xs, ys, edge_count + 1, mx, my, box);
    float x0 = mx[0];
    float y0 = my[0];
    close_strand();
    ring_first = -1;
    ring_first_open = true;
    // While chained, the open strand ends at the next edge's start, inside
    // its pixel.
    bool chained = false;
    for (int32_t i = 0; i < edge_count; ++i) {
        while (chained) {
            // Most edges of a finely drawn outline go on inside the pixel the
            // last one ended in: the run of them is added here (pixel_run.h;
            // room for the whole rest of the ring is made first). A point
            // inside the pixel less the pixel's corner is exact in float;
            // the fan's triangles are summed in float (an error of about
            // 1e-7 of a pixel each, against a budget of 1e-2).
            try {
                points.reserve(points.size() + size_t(edge_count - i));
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
                return false;
            }
            const point first = points[size_t(open_first)];
            pixel_run run = {mx, my, edge_count, float(open_column), float(open_row),
                             float(first.x), float(first.y),
                             reinterpret_cast<double*>(points.end()), 0, 0};
#if defined(ACCUMULATION_SSE2)
            // Out of line on AVX2: called only when a point stays (after
            // most short edges none does).
            if (!wide)
                i = pixel_run_points<false>(run, i);
            else if (i < edge_count && mx[i + 1] >= run.left && mx[i + 1] - run.left < 1.0f &&
                     my[i + 1] >= run.top && my[i + 1] - run.top < 1.0f)
                i = pixel_run_points_avx2(run, i);
#else
            i = pixel_run_points<false>(run, i);
#endif
            points.resize(size_t(reinterpret_cast<point*>(run.out) - points.begin()));
            open_fan += run.fan;
            open_signed += run.turned;
            x0 = mx[i];
            y0 = my[i];
            if (i == edge_count) break;
            // The edge that leaves: most go into the pixel beside, across
            // one line. That is taken here, with the points cut would make
            // (one division rather than its set-up and walk), and the run
            // goes on in that pixel; any other edge goes on below.
            const float x1 = mx[i + 1], y1 = my[i + 1];
            const double ax = x0, ay = y0, bx = x1, by = y1;
            if (!(bx >= 0.0 && bx < w && by >= 0.0 && by < h)) break;
            const double left = open_column, top = open_row;
            const int32_t column = open_column, row = open_row;
            const int32_t next_column = int32_t(bx), next_row = int32_t(by);
            double nx, ny; // where it crosses the line
            // Found from the edge's lesser end, as cut_short finds it; an
            // edge that ends on the line goes on below.
            const bool reversed = backward(ax, ay, bx, by);
            const double from_x = reversed ? bx : ax, from_y = reversed ? by : ay;
            const double to_x = reversed ? ax : bx, to_y = reversed ? ay : by;
            if (next_row == row &&
                (next_column == column + 1 || (next_column == column - 1 && ax != left))) {
                const double line_x = next_column > column ? left + 1 : left;
                if (bx == line_x) break;
                const double t = (line_x - from_x) / (to_x - from_x);
                if (!(t > 0.0 && t < 1.0)) break;
                nx = line_x;
                ny = from_y + t * (to_y - from_y);
            } else if (next_column == column &&
                       (next_row == row + 1 || (next_row == row - 1 && ay != top))) {
                const double line_y = next_row > row ? top + 1 : top;
                if (by == line_y) break;
                const double t = (line_y - from_y) / (to_y - from_y);
                if (!(t > 0.0 && t < 1.0)) break;
                nx = from_x + t * (to_x - from_x);
                ny = line_y;
            } else {
                break;
            }
            // The open strand (which ends at a) goes on to the crossing and
            // closes; the next opens there and goes on to b, inside its
            // pixel, where the run goes on.
            const double next_left = next_column, next_top = next_row;
            try {
                push_point(clamp_d(nx - left, 0.0, 1.0), clamp_d(ny - top, 0.0, 1.0));
                close_strand();
                open_strand(uint32_t(next_row) * uint32_t(image_width) + uint32_t(next_column),
                            next_column, next_row, clamp_d(nx - next_left, 0.0, 1.0),
                            clamp_d(ny - next_top, 0.0, 1.0));
                push_point(bx - next_left, by - next_top);
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
                return false;
            }
            x0 = x1;
            y0 = y1;
            ++i;
            chained = true;
            if (i == edge_count) break;
        }
        if (i == edge_count) break;
        const float x1 = mx[i + 1], y1 = my[i + 1];
        const double ax = x0, ay = y0, bx = x1, by = y1;
        x0 = x1;
        y0 = y1;
        const bool b_inside = bx >= 0.0 && bx < w && by >= 0.0 && by < h;
        chained = false;
        if (ax >= 0.0 && ax < w && ay >= 0.0 && ay < h && bx >= 0.0 && bx < w &&
            by >= 0.0 && by < h) {
            // Inside the image; most edges of a finely drawn outline stay
            // inside one pixel.
            const int32_t column = int32_t(ax), row = int32_t(ay);
            if (int32_t(bx) == column && int32_t(by) == row)
                add_piece(column, row, ax - column, ay - row, bx - column, by - row);
            else
                cut(ax, ay, bx, by);
            chained = b_inside && open && int32_t(bx) == open_column &&
                      int32_t(by) == open_row && points.back().x == bx - open_column &&
                      points.back().y == by - open_row;
            continue;
        }
        // Wholly above, below or right of the image: nothing inside it.
        if ((ay <= 0.0 && by <= 0.0) || (ay >= h && by >= h) || (ax >= w && bx >= w))
            continue;
        if (ay == by) {
            // Flat: on a row line or outside the rows it bounds nothing
            // inside a pixel.
            if (!(ay > 0.0 && ay < h)) continue;
            const double xa = clamp_d(ax, 0, w), xb = clamp_d(bx, 0, w);
            if (xa != xb) cut(xa, ay, xb, by);
            continue;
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
    // The ring's last strand ends where its first began: in one pixel they
    // are one strand, the last's points then the first's.
    if (open && ring_first_open) {
        // The ring never left its pixel: a closed strand, with no end on
        // the side.
        close_strand();
        if (ring_first >= 0) {
            strands[size_t(ring_first)].kind = other;
            link(ring_first);
        }
    } else if (open && ring_first >= 0 && strands[size_t(ring_first)].cell == open_cell) {
        const strand& f = strands[size_t(ring_first)];
        const point start = points[size_t(f.first)];
        if (points.back().x == start.x && points.back().y == start.y) {
            // The first strand's cells are in: only the last's are added.
            add_cells(open_column, open_row, points[size_t(open_first)], points.back(),
                      open_signed);
            open_cells_added = true;
            try {
                for (int32_t k = 1; k < f.count; ++k) {
                    const point q = points[size_t(f.first + k)];
                    push_point(q.x, q.y);
                }
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
            }
            close_strand();
        } else {
            close_strand();
            link(ring_first);
        }
    } else {
        close_strand();
        if (ring_first >= 0) link(ring_first);
    }
    ring_first = -1;
    ring_first_open = false;
    return !out_of_memory;
}

// Whether the pixel's strands (at least two, none of kind other; those
// along the side bound nothing inside and are passed over)
// leave it holding two windings (within the budget): they alternate round
// the side, entry then exit, no two ends at one place, and no two of them
// meet. A pair where the outline comes back along itself (one strand's
// exit on the side line of the other's entry and the other way round, as a
// stroke traced there and back) is left out when the loop the two make
// with the side encloses no more than the pixel's budget still allows:
// leaving it out changes the winding only inside that loop.
bool crossing_pixels::strands_separate(uint32_t cell, int32_t head) const
{
    constexpr int32_t most_strands = 16, most_meetings = 256;
    int32_t kept[most_strands];
    int32_t count = 0;
    for (int32_t i = head; i >= 0; i = strands[size_t(i)].next) {
        if (strands[size_t(i)].kind == on_side_only) continue;
        if (count == most_strands) return false;
        kept[count++] = i;
    }
    double budget = simplify_budget - double(states[cell].given_up);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j) {
            const strand& s = strands[size_t(kept[i])];
            const strand& t = strands[size_t(kept[j])];
            const point* p = points.data() + s.first;
            const point* q = points.data() + t.first;
            if (!same_side_line(p[s.count - 1], q[0]) || !same_side_line(q[t.count - 1], p[0]))
                continue;
            // The loop's area, bounded by its fan of triangles from p[0].
            double area = 0;
            point previous = p[1];
            auto add = [&](const point& next) {
                const double twice = orientation(p[0].x, p[0].y, previous.x, previous.y,
                                                 next.x, next.y);
                area += 0.5 * (twice < 0 ? -twice : twice);
                previous = next;
            };
            for (int32_t k = 2; k < s.count; ++k) add(p[k]);
            for (int32_t k = 0; k < t.count; ++k) add(q[k]);
            if (area > budget) continue;
            budget -= area;
            kept[j] = kept[--count];
            kept[i] = kept[--count];
            --i;
            break;
        }
    if (count < 2) return true;

    int32_t segments = 0;
    for (int32_t i = 0; i < count; ++i) segments += strands[size_t(kept[i])].count - 1;
    if (segments * segments > 4 * most_meetings || !ends_alternate(kept, count)) return false;
    // Two chords whose ends alternate have each one's ends next to each
    // other round the side: they cannot meet. (Three or more can.)
    if (count == 2 && segments == 2) return true;
    for (int32_t i = 0; i < count; ++i) {
        const strand& s = strands[size_t(kept[i])];
        for (int32_t j = i + 1; j < count; ++j) {
            const strand& t = strands[size_t(kept[j])];
            for (int32_t a = s.first; a + 1 < s.first + s.count; ++a)
                for (int32_t b = t.first; b + 1 < t.first + t.count; ++b) {
                    const point &p0 = points[size_t(a)], &p1 = points[size_t(a + 1)];
                    const point &q0 = points[size_t(b)], &q1 = points[size_t(b + 1)];
                    if (segments_meet(p0.x, p0.y, p1.x, p1.y, q0.x, q0.y, q1.x, q1.y))
                        return false;
                }
        }
    }
    return true;
}

// Whether the count strands kept (at most 16) alternate round the side,
// entry then exit, no two ends at one place.
bool crossing_pixels::ends_alternate(const int32_t* kept, int32_t count) const
{
    auto first_of = [&](int32_t i) -> const point& {
        return points[size_t(strands[size_t(kept[i])].first)];
    };
    auto last_of = [&](int32_t i) -> const point& {
        const strand& s = strands[size_t(kept[i])];
        return points[size_t(s.first + s.count - 1)];
    };
    if (count == 2) {
        // The commonest: two strands alternate when exactly one exit lies
        // round the side between their entries (no sort, few branches).
        const point &sa = first_of(0), &sb = last_of(0), &ta = first_of(1), &tb = last_of(1);
        const double s_in = round_the_side(sa.x, sa.y), s_out = round_the_side(sb.x, sb.y);
        const double t_in = round_the_side(ta.x, ta.y), t_out = round_the_side(tb.x, tb.y);
        const bool apart = (s_in != s_out) & (s_in != t_in) & (s_in != t_out) &
                           (s_out != t_in) & (s_out != t_out) & (t_in != t_out);
        const double low = s_in < t_in ? s_in : t_in, high = s_in < t_in ? t_in : s_in;
        const int32_t between = int32_t((low < s_out) & (s_out < high)) +
                                int32_t((low < t_out) & (t_out < high));
        return apart && between == 1;
    }
    struct end
    {
        double at;
        bool entry;
    };
    end ends[2 * 16]; // count <= 16 (strands_separate)
    for (int32_t i = 0; i < count; ++i) {
        const point &a = first_of(i), &b = last_of(i);
        ends[2 * i] = {round_the_side(a.x, a.y), true};
        ends[2 * i + 1] = {round_the_side(b.x, b.y), false};
    }
    for (int32_t i = 1; i < 2 * count; ++i) {
        const end e = ends[i];
        int32_t j = i;
        for (; j > 0 && ends[j - 1].at > e.at; --j) ends[j] = ends[j - 1];
        ends[j] = e;
    }
    for (int32_t i = 1; i < 2 * count; ++i)
        if (ends[i].at == ends[i - 1].at || ends[i].entry == ends[i - 1].entry) return false;
    return true;
}

void crossing_pixels::correct(uint32_t* cells, ptrdiff_t stride, int32_t first_column,
                              bool even_odd)
{
    marked_count = 0;
    close_strand();
    // The cells of the long edges left standing (an edge and one tracing it
    // back exactly would add the same pieces with opposite signs), then
    // the pixels between their ends marked.
    for (const long_edge& e : long_edges)
        if (!e.cancelled) add_between(e);
    for (size_t k = 0; !out_of_memory && k < long_edges.size(); ++k) {
        if (long_edges[k].cancelled) continue;
        try {
            mark_between(long_edges[k], int32_t(k));
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
    }
    // The pieces of edges that passed through listed pixels, cut now and
    // linked as strands of their own.
    for (size_t k = 0; !out_of_memory && k < passing.size(); ++k) {
        const passing_piece pass = passing[k];
        uint32_t& owner = states[pass.cell].owner;
        if (!(owner & listed_bit)) continue;
        const uint32_t width = uint32_t(image_width);
        const int32_t column = int32_t(pass.cell % width), row = int32_t(pass.cell / width);
        point a, b;
        if (!clip_to_pixel(long_edges[size_t(pass.edge)], column, row, a, b)) continue;
        try {
            if (strands.size() >= most_strands) throw std::bad_alloc();
            const int32_t first = int32_t(points.size());
            *points.add() = a;
            *points.add() = b;
            strand* t = strands.add();
            t->cell = pass.cell;
            t->first = first;
            t->count = 2;
            t->kind = same_side_line(a, b) ? on_side_only : simple;
            t->next = int32_t(owner & head_bits) - 1;
            owner = (owner & ~head_bits) | uint32_t(strands.size());
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
    }
    // The listed pixels that fail, kept at the front, then in image order
    // for the running row sums.
    size_t failing = 0;
    for (size_t l = 0; !out_of_memory && l < listed.size(); ++l) {
        const uint32_t cell = listed[l];
        const int32_t head = int32_t(states[cell].owner & head_bits) - 1;
        int32_t strand_count = 0;
        bool exact_needed = false;
        for (int32_t i = head; i >= 0; i = strands[size_t(i)].next) {
            strand_count += strands[size_t(i)].kind != on_side_only;
            exact_needed |= strands[size_t(i)].kind == other;
        }
        if (!exact_needed && strand_count < 2) continue;
        if (!exact_needed && strands_separate(cell, head)) continue;
        listed[failing++] = cell;
    }
    std::sort(listed.begin(), listed.begin() + ptrdiff_t(failing));

    constexpr double one_pixel = accumulation_buffer::one_pixel;
    const uint32_t width = uint32_t(image_width);
    uint32_t row = 0xffffffffu, next_column = 0; // the running sum's place
    uint32_t sum = 0; // of the row's cells before next_column, wrapping as the sweep's
    for (size_t l = 0; !out_of_memory && l < failing; ++l) {
        const uint32_t cell = listed[l];
        const int32_t head = int32_t(states[cell].owner & head_bits) - 1;

        // The pixel's pieces, strand by strand, each cut into chains where
        // it turns in y.
        double here = 0; // what the pixel's own pieces put into its cell [1/one_pixel]
        double coverage = 0;
        const uint32_t y = cell / width, x = cell % width;
        uint32_t* row_cells = cells + ptrdiff_t(y) * stride;
        if (y != row) {
            row = y;
            next_column = uint32_t(std::min(int64_t(first_column), int64_t(x)));
            sum = 0;
        }
        for (; next_column <= x; ++next_column) sum += row_cells[next_column];
        try {
            local.clear();
            uint32_t chain = 0;
            for (int32_t i = head; i >= 0; i = strands[size_t(i)].next) {
                const strand& s = strands[size_t(i)];
                ++chain;
                int direction = 0;
                for (int32_t k = s.first; k + 1 < s.first + s.count; ++k) {
                    const point &a = points[size_t(k)], &b = points[size_t(k + 1)];
                    if (b.y != a.y) {
                        const int d = b.y > a.y ? 1 : -1;
                        if (direction != 0 && d != direction) ++chain;
                        direction = d;
                    }
                    // Nor does a piece along a side line change the winding
                    // anywhere inside: one along the right, top or bottom
                    // side puts nothing into the cell, and one along the
                    // left side steps the winding just left of the pixel by
                    // what crossing it gives back (left out of both the
                    // pieces and here, the left side's integral is the same).
                    if ((a.x == b.x && a.y == b.y) || same_side_line(a, b)) continue;
                    const pixel_piece piece = {float(a.x), float(a.y), float(b.x), float(b.y),
                                               chain};
                    local.push_back(piece);
                    here += (double(piece.y1) - piece.y0) * one_pixel *
                            (1.0 - 0.5 * (double(piece.x0) + piece.x1));
                }
            }
            // A piece and one tracing it back exactly change the winding
            // nowhere: both go (an outline chained through one vertex
            // comes back through its pixel that way, once per contour).
            if (local.size() >= 4) {
                constexpr uint32_t gone = 0xffffffffu;
                for (size_t i = 0; i < local.size(); ++i) {
                    const pixel_piece p = local[i];
                    if (p.chain == gone) continue;
                    for (size_t j = i + 1; j < local.size(); ++j) {
                        pixel_piece& q = local[j];
                        if (q.chain != gone && q.x0 == p.x1 && q.y0 == p.y1 && q.x1 == p.x0 &&
                            q.y1 == p.y0) {
                            q.chain = gone;
                            local[i].chain = gone;
                            break;
                        }
                    }
                }
                local.erase(std::remove_if(local.begin(), local.end(),
                                           [](const pixel_piece& p) { return p.chain == gone; }),
                            local.end());
            }
            // sum is the pixel's integrated winding; less its own pieces'
            // share it is its left side's.
            const double left_area = (double(int32_t(sum)) - here) / one_pixel;
            coverage = exact.compute(local.data(), int32_t(local.size()), left_area, even_odd);
        } catch (const std::bad_alloc&) {
            // Out of memory: the pixels from here on keep their averaged coverage.
            out_of_memory = true;
            break;
        }
        ++marked_count;
        // Both rules map an integrated winding in [0, 1] to itself.
        const uint32_t target = uint32_t(coverage * one_pixel + 0.5); // coverage >= 0
        const uint32_t delta = target - sum;
        row_cells[x] += delta;
        row_cells[x + 1] -= delta;
        sum = target;
    }
    clear_fill();
}

void crossing_pixels::discard()
{
    marked_count = 0;
    clear_fill();
}

void crossing_pixels::clear_fill()
{
    for (const strand& s : strands) states[s.cell] = pixel_state();
    for (const passing_piece& pass : passing) states[pass.cell] = pixel_state();
    points.clear();
    strands.clear();
    passing.clear();
    // Slots taken out (-1) too: a cancelled edge keeps its slot.
    for (const long_edge& e : long_edges)
        if (e.slot >= 0) edge_table[size_t(e.slot)] = 0;
    long_edges.clear();
    listed.clear();
    open = false;
    ring_first = -1;
    ring_first_open = false;
    out_of_memory = false;
}
