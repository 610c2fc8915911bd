// The fuzz cases (fuzz_cases.h) against the true coverage: exact_filler's
// area, per pixel, of the part where the rule holds, with AGG on the same
// case as the yardstick.
//
// The filler, like AGG, integrates each pixel's winding over its area and
// then applies the rule. That model equals the true coverage unless the
// outline crosses itself (or doubles back) inside the pixel so that the
// pixel holds windings the rule treats differently; there no filler of the
// kind can be right. So each pixel is judged by whether the model
// (integrated_winding.h) equals the exact coverage:
// - where it does ("clean"), the filler is within half a level of exact,
//   plus the fixed point's sliver;
// - where it does not ("crossed"), the filler is no further off than the
//   model itself plus that rounding, and no further off than AGG plus what
//   their roundings and AGG's grid can differ by (agg_allowance).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <agg_rendering_buffer.h>

#include "accumulation_test_support.h"
#include "fillers/agg/agg_filler.h"
#include "fillers/agg/agg_render_target.h"
#include "fillers/agg/agg_shape_builder.h"
#include "exact_reference.h"
#include "fuzz_cases.h"
#include "integrated_winding.h"

namespace {

// Below this the model and the exact coverage agree [square pixels]; the
// two differ by double rounding only, ~1e-14 at these sizes.
const double same_coverage = 1e-9;

// How much further from exact than AGG the filler may be on a pixel whose
// outline inside it is length pixels long [levels]. Both share the model;
// the filler is within per_pixel of it. AGG floors the signed integral on a
// scale of 256 and shows that count as levels of 255, so it lies within
// (-1, +2) levels of the model, the +2 side for rings running one way
// (a ring turned round can move a pixel by a level). And AGG puts every
// vertex on a 1/256 px grid and every point where the outline leaves a
// cell within 1/256 px in x and y of the true one: the outline moves by up
// to sqrt(2)/256 px, which sweeps at most that times (length + 2 of those)
// of the pixel's area.
double agg_allowance(double length)
{
    const double shift = std::sqrt(2.0) / 256; // [pixels]
    return per_pixel + 2 + 255 * shift * (length + 2 * shift);
}

// AGG's coverage of c under rule [levels], black drawn over white.
std::vector<int> agg_coverage_of(const fuzz_case& c, fill_rule rule)
{
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * 4, 255);
    agg::rendering_buffer rbuf(pixels.data(), unsigned(c.width), unsigned(c.height),
                               4 * c.width);
    agg_render_target target(&rbuf);
    agg_filler filler(target);
    agg_shape_builder builder(&filler.store());
    polygon_record p(c.rings);
    std::unique_ptr<path_handle> path(builder.create_path(p.record));
    std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
    if (!path || !paint) return {};
    filler.fill(target, *path, *paint, rule, c.matrix);
    std::vector<int> out(size_t(c.width) * c.height);
    for (size_t i = 0; i < out.size(); ++i) out[i] = 255 - pixels[4 * i];
    return out;
}

// Length of the outline inside each pixel [pixels], row-major: every edge
// cut where it meets a pixel line, each piece added to its pixel.
std::vector<double> outline_length(const std::vector<ring_d>& rings, int width,
                                   int height)
{
    std::vector<double> out(size_t(width) * height, 0.0);
    std::vector<double> cuts;
    for (const ring_d& r : rings)
        for (size_t i = 0; i < r.size(); ++i) {
            const point_d p = r[i], q = r[(i + 1) % r.size()];
            const double dx = q.x - p.x, dy = q.y - p.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            cuts.assign({0.0, 1.0});
            auto add_cuts = [&](double from, double d) {
                if (d == 0) return;
                const double lo = std::fmin(from, from + d),
                             hi = std::fmax(from, from + d);
                for (double k = std::ceil(lo); k <= hi; ++k)
                    cuts.push_back((k - from) / d);
            };
            add_cuts(p.x, dx);
            add_cuts(p.y, dy);
            std::sort(cuts.begin(), cuts.end());
            for (size_t k = 0; k + 1 < cuts.size(); ++k) {
                const double mid = (cuts[k] + cuts[k + 1]) / 2;
                const int x = int(std::floor(p.x + mid * dx));
                const int y = int(std::floor(p.y + mid * dy));
                if (x >= 0 && x < width && y >= 0 && y < height)
                    out[size_t(y) * width + x] += (cuts[k + 1] - cuts[k]) * length;
            }
        }
    return out;
}

TEST(accumulation_exact_fuzz, random_rings_stay_near_exact_coverage)
{
    const uint64_t cases = fuzz_case_count(300);
    double worst_clean = 0, worst_over_model = -1e9, worst_over_agg = -1e9;
    double worst_area = 0; // area error beyond the crossing cost / its bound
    long crossed_pixels = 0, beyond_agg_and_a_level = 0;
    for (uint64_t seed = 1; seed <= cases; ++seed) {
        const fuzz_case c = make_fuzz_case(seed);
        const std::vector<ring_d> mapped = mapped_rings(c.rings, c.matrix);
        const std::vector<double> a = integrated_winding(mapped, c.width, c.height);
        const std::vector<double> length = outline_length(mapped, c.width, c.height);
        for (fill_rule rule : {rule_non_zero, rule_even_odd}) {
            const std::vector<double> exact = exact_coverage_of(c, rule);
            const std::vector<int> agg = agg_coverage_of(c, rule);
            ASSERT_EQ(exact.size(), a.size()) << "seed " << seed;
            ASSERT_EQ(agg.size(), a.size()) << "seed " << seed;
            canary_image image(c.width, c.height);
            fill_once(image, c.rings, rule, c.matrix);
            ASSERT_EQ(image.changed_canary(), -1) << "seed " << seed;
            double area = 0, exact_area = 0, agg_area = 0, crossing_cost = 0;
            double rounding = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const size_t i = size_t(y) * c.width + x;
                    const double truth = 255 * exact[i];
                    const double model = 255 * rule_coverage(a[i], rule);
                    const double d = std::fabs(image.coverage(x, y) - truth);
                    const double d_agg = std::fabs(agg[i] - truth);
                    const bool clean = std::fabs(model - truth) < 255 * same_coverage;
                    // Built only when a check fails.
                    auto where = [&] {
                        return "seed " + std::to_string(seed) + ", rule " +
                               std::to_string(int(rule)) + ", pixel (" +
                               std::to_string(x) + ", " + std::to_string(y) + ") of " +
                               std::to_string(c.width) + " x " +
                               std::to_string(c.height) + ": " +
                               std::to_string(image.coverage(x, y)) + ", exact " +
                               std::to_string(truth) + ", model " +
                               std::to_string(model) + ", AGG " + std::to_string(agg[i]) +
                               "\n" + as_code(c.rings, c.matrix);
                    };
                    if (clean) {
                        worst_clean = std::fmax(worst_clean, d);
                        ASSERT_LE(d, per_pixel) << where();
                    } else {
                        ++crossed_pixels;
                        beyond_agg_and_a_level += d > d_agg + 1;
                        const double over_model = d - std::fabs(model - truth);
                        worst_over_model = std::fmax(worst_over_model, over_model);
                        ASSERT_LE(over_model, per_pixel) << where();
                        const double allowed = agg_allowance(length[i]);
                        worst_over_agg = std::fmax(worst_over_agg, (d - d_agg) / allowed);
                        ASSERT_LE(d, d_agg + allowed) << where();
                        crossing_cost += model - truth;
                    }
                    area += image.coverage(x, y);
                    exact_area += truth;
                    agg_area += agg[i];
                    // Nearest rounding moves the pixel by |model - round|; within
                    // the sliver of a half level the fixed point may take the
                    // other neighbour, at most 2/16 further.
                    const double to_nearest = std::fabs(model - std::round(model));
                    rounding += to_nearest + (to_nearest > 0.5 - 1.0 / 16 ? 1.0 / 8 : 0);
                }
            // area - exact area = the filler's roundings against the model
            // plus the model's own error on crossed pixels, which every
            // filler that integrates before the rule pays (AGG included).
            // With no crossed pixel, under either rule, that leaves the area
            // within rounding of exact. The crossed-pixel check above lets a
            // pixel sit on either side of exact; this one holds the sum to
            // the model's side. The roundings do not cancel reliably (along
            // a nearly straight edge many pixels round the same way), so
            // their bound is their sum. AGG's area is no yardstick: it shares
            // the crossing cost but adds a bias of up to a level per pixel
            // whose sign follows the ring's direction, which can cancel some
            // of that cost by chance (hundreds of levels on large even-odd
            // stars).
            const double area_error = area - exact_area - crossing_cost;
            if (rounding > 0)
                worst_area = std::fmax(worst_area, std::fabs(area_error) / rounding);
            // 1e-6: the sums' own double rounding.
            EXPECT_LE(std::fabs(area_error), rounding + 1e-6)
                << "seed " << seed << ", rule " << int(rule) << ": area " << area
                << ", exact " << exact_area << ", AGG " << agg_area << ", crossings cost "
                << crossing_cost << ", rounding up to " << rounding << "\n"
                << as_code(c.rings, c.matrix);
        }
    }
    std::printf("worst clean pixel %.4f levels from exact; on %ld crossed pixels the "
                "worst is %.4f levels beyond the model's own error and %.2f of the "
                "allowance beyond AGG's; %ld of them more than a level beyond AGG's; "
                "area off by at most %.2f of its rounding bound besides the "
                "crossings' cost\n",
                worst_clean, crossed_pixels, worst_over_model, worst_over_agg,
                beyond_agg_and_a_level, worst_area);
}

} // namespace
