#include "scenes/scene_outline.h"

#include <agg_conv_curve.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>

#include <cmath>

namespace {

// AGG's curves stop subdividing when the curve is within 0.5 / scale of its
// chord; its stroker's round joins and caps are within 0.125 / scale of the
// true arc. Both in the units the converter works in.
constexpr double curve_scale_per_px = 0.5 / scene_flattening_tolerance_px;
constexpr double stroke_arc_scale_per_px = 0.125 / scene_flattening_tolerance_px;
// AGG's dash generator holds at most this many dash and gap lengths
// (vcgen_dash::max_dashes, private there).
constexpr size_t max_dash_entries = 32;
// More dashes than this on one path are drawn as a solid stroke: each dash
// is a contour of its own, and a file can ask for billions.
constexpr double max_dashes_per_path = 100000;

bool within_bound(double x, double y)
{
    // Written so that NaN fails too.
    return std::fabs(x) <= scene_coordinate_bound_px && std::fabs(y) <= scene_coordinate_bound_px;
}

// Reads every vertex of source into out, one contour per subpath. Repeated
// points are dropped, and contours of fewer than three points (which have
// no area) with them.
template <class VertexSource>
outline_result collect(VertexSource& source, int64_t budget, scene_shape& out)
{
    out.points.clear();
    out.contour_counts.clear();
    size_t start = 0;
    auto finish = [&]() {
        size_t n = out.points.size() - start;
        if (n > 1 && out.points[start].x == out.points.back().x &&
            out.points[start].y == out.points.back().y) {
            out.points.pop_back(); // the implicit closing point
            --n;
        }
        if (n >= 3)
            out.contour_counts.push_back(int32_t(n));
        else
            out.points.resize(start);
        start = out.points.size();
    };
    source.rewind(0);
    double x, y;
    unsigned cmd;
    while (!agg::is_stop(cmd = source.vertex(&x, &y))) {
        if (!agg::is_vertex(cmd)) {
            finish();
            continue;
        }
        if (agg::is_move_to(cmd))
            finish();
        if (!within_bound(x, y))
            return outline_result::bad_geometry;
        const point_f p = {float(x), float(y)};
        if (out.points.size() > start && out.points.back().x == p.x && out.points.back().y == p.y)
            continue;
        if (int64_t(out.points.size()) >= budget)
            return outline_result::too_many;
        out.points.push_back(p);
    }
    finish();
    return out.contour_counts.empty() ? outline_result::empty : outline_result::drawn;
}

// The length of a flattened path [its units].
template <class VertexSource>
double path_length(VertexSource& source)
{
    double total = 0, last_x = 0, last_y = 0, start_x = 0, start_y = 0;
    source.rewind(0);
    double x, y;
    unsigned cmd;
    while (!agg::is_stop(cmd = source.vertex(&x, &y))) {
        if (agg::is_move_to(cmd)) {
            start_x = last_x = x;
            start_y = last_y = y;
        } else if (agg::is_vertex(cmd)) {
            total += std::hypot(x - last_x, y - last_y);
            last_x = x;
            last_y = y;
        } else if (agg::is_close(cmd)) {
            total += std::hypot(start_x - last_x, start_y - last_y);
            last_x = start_x;
            last_y = start_y;
        }
    }
    return total;
}

// SVG's dash array in AGG's terms, or false when it cannot be drawn as
// dashes: an odd list repeats once, every entry must be finite and
// non-negative and their sum positive, and the path may not need more than
// max_dashes_per_path of them.
bool usable_dashes(const stroke_style& style, double length, std::vector<double>& dashes,
                   double& offset)
{
    dashes = style.dashes;
    if (dashes.size() % 2 == 1)
        dashes.insert(dashes.end(), style.dashes.begin(), style.dashes.end());
    double period = 0;
    for (double d : dashes) {
        if (!(d >= 0) || !std::isfinite(d))
            return false;
        period += d;
    }
    if (!(period > 0) || !std::isfinite(period) || dashes.size() > max_dash_entries ||
        !(length / period <= max_dashes_per_path) || !std::isfinite(style.dash_offset))
        return false;
    // AGG takes the start's magnitude; SVG's offset may be negative.
    offset = std::fmod(style.dash_offset, period);
    if (offset < 0)
        offset += period;
    return true;
}

} // namespace

double max_stretch(const agg::trans_affine& m)
{
    // The larger singular value of the linear part.
    const double p = m.sx * m.sx + m.shx * m.shx + m.shy * m.shy + m.sy * m.sy;
    const double det = m.sx * m.sy - m.shx * m.shy;
    const double root = std::sqrt(std::fmax(p * p - 4 * det * det, 0.0));
    return std::sqrt((p + root) / 2);
}

bool path_within_bound(agg::path_storage& path, const agg::trans_affine& ctm)
{
    for (unsigned i = 0; i < path.total_vertices(); ++i) {
        double x, y;
        const unsigned cmd = path.vertex(i, &x, &y);
        if (!agg::is_vertex(cmd))
            continue;
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        ctm.transform(&x, &y);
        if (!within_bound(x, y))
            return false;
    }
    return true;
}

outline_result outline_fill(agg::path_storage& path, const agg::trans_affine& ctm,
                            int64_t budget, scene_shape& out)
{
    // Transformed first, so that curves are flattened in device pixels.
    agg::trans_affine matrix = ctm; // AGG's converter takes it by non-const reference
    agg::conv_transform<agg::path_storage> device(path, matrix);
    agg::conv_curve<agg::conv_transform<agg::path_storage>> flat(device);
    flat.approximation_scale(curve_scale_per_px);
    return collect(flat, budget, out);
}

outline_result outline_stroke(agg::path_storage& path, const agg::trans_affine& ctm,
                              const stroke_style& style, int64_t budget, scene_shape& out,
                              bool& dashes_solid)
{
    dashes_solid = false;
    const double stretch = max_stretch(ctm);
    if (!(style.width > 0) || !(stretch > 0))
        return outline_result::empty;
    if (!(style.width * stretch <= scene_coordinate_bound_px))
        return outline_result::bad_geometry;

    // Stroked in user units, where the pen is round, then transformed: a
    // skewed or unevenly scaled stroke keeps its shape. Tolerances are
    // divided by the largest stretch so they hold in device pixels.
    typedef agg::conv_curve<agg::path_storage> curved_type;
    curved_type curved(path);
    curved.approximation_scale(curve_scale_per_px * stretch);

    std::vector<double> dashes;
    double offset = 0;
    const bool dashed =
        !style.dashes.empty() && usable_dashes(style, path_length(curved), dashes, offset);
    dashes_solid = !style.dashes.empty() && !dashed;

    auto finish = [&](auto& source) {
        agg::conv_stroke<std::remove_reference_t<decltype(source)>> stroke(source);
        stroke.width(style.width);
        stroke.line_join(style.join);
        stroke.line_cap(style.cap);
        stroke.miter_limit(style.miter_limit);
        stroke.approximation_scale(stroke_arc_scale_per_px * stretch);
        agg::trans_affine matrix = ctm;
        agg::conv_transform<decltype(stroke)> device(stroke, matrix);
        return collect(device, budget, out);
    };
    if (!dashed)
        return finish(curved);
    agg::conv_dash<curved_type> dash(curved);
    for (size_t i = 0; i + 1 < dashes.size(); i += 2)
        dash.add_dash(dashes[i], dashes[i + 1]);
    dash.dash_start(offset);
    return finish(dash);
}
