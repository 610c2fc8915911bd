// The six polygon tests run through one suite with every filler, as the
// programs wire them: each filler's image of a test's first run (matrix
// (1, 0, 0, 1, 5, 5)) against the exact coverage of that frame, held to
// bounds just above what the filler measured. A filler that gets worse, drops
// or doubles a region, or fills by the other rule fails; a filler of the
// table without measured bounds fails too, so every new filler brings its
// row. The data sets are read at run time: when they are regenerated, remake
// the table with build/tests/peers/peer_compare.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "peer_rig.h"

namespace {

// What each filler measured (peer_compare, 2026-12-15): area error [%],
// mean and largest absolute error [levels], pixels more than 16 levels off.
// AGG, Qt and FreeType apply the rule to the winding summed over a pixel, so
// where the band crosses itself inside a pixel they are off by up to three
// quarters of the scale, and on polygon 2's dense crossings they cover a
// few per cent more than the exact area; so does stb_truetype, which draws
// non-zero only (it has no rows for the even-odd tests). Cairo stays within
// 13 levels. libart misses pixels that hold a vertex by up to 43 levels;
// on polygon 3, where its intersector warns "attempt to put segment in horiz
// list twice", hundreds of pixels are off by up to 205. The exact filler's
// own image is off only by its rounding to 8 bits. The accumulation filler
// with exact crossings simplifies a pixel's outline by up to three levels of
// area, so it may be off by six plus its rounding (accum-exact rows
// re-measured 2026-12-18 after that change).
struct measured
{
    const char* key;
    const char* test;
    double area_error_pct, mean_abs_error, max_abs_error;
    long long pixels_off_16;
};

const measured table[] = {
    {"agg", "QT Polygon 1 e/o fill", 0.2307, 0.6163, 144.3, 63},
    {"agg", "QT Polygon 1 n/z fill", 0.1889, 0.4148, 73.0, 29},
    {"agg", "QT Polygon 2 e/o fill", 4.0356, 6.6496, 151.4, 50},
    {"agg", "QT Polygon 2 n/z fill", 2.6131, 3.3743, 66.9, 33},
    {"agg", "QT Polygon 3 e/o fill", 0.0800, 0.2364, 191.8, 89},
    {"agg", "QT Polygon 3 n/z fill", 0.0613, 0.1505, 96.0, 46},
    {"agg-clip", "QT Polygon 1 e/o fill", 0.2307, 0.6163, 144.3, 63},
    {"agg-clip", "QT Polygon 1 n/z fill", 0.1889, 0.4148, 73.0, 29},
    {"agg-clip", "QT Polygon 2 e/o fill", 4.0356, 6.6496, 151.4, 50},
    {"agg-clip", "QT Polygon 2 n/z fill", 2.6131, 3.3743, 66.9, 33},
    {"agg-clip", "QT Polygon 3 e/o fill", 0.0800, 0.2364, 191.8, 89},
    {"agg-clip", "QT Polygon 3 n/z fill", 0.0613, 0.1505, 96.0, 46},
    {"cairo", "QT Polygon 1 e/o fill", 0.0014, 0.1824, 12.9, 0},
    {"cairo", "QT Polygon 1 n/z fill", 0.0035, 0.1493, 12.9, 0},
    {"cairo", "QT Polygon 2 e/o fill", 0.0264, 0.4734, 6.1, 0},
    {"cairo", "QT Polygon 2 n/z fill", 0.0196, 0.4351, 6.1, 0},
    {"cairo", "QT Polygon 3 e/o fill", -0.0012, 0.0953, 8.5, 0},
    {"cairo", "QT Polygon 3 n/z fill", -0.0009, 0.0686, 8.5, 0},
    {"qt", "QT Polygon 1 e/o fill", 0.2260, 0.6918, 144.3, 63},
    {"qt", "QT Polygon 1 n/z fill", 0.1865, 0.4696, 73.0, 30},
    {"qt", "QT Polygon 2 e/o fill", 4.0430, 6.6803, 151.4, 51},
    {"qt", "QT Polygon 2 n/z fill", 2.6103, 3.3905, 66.9, 33},
    {"qt", "QT Polygon 3 e/o fill", 0.0798, 0.2642, 191.8, 90},
    {"qt", "QT Polygon 3 n/z fill", 0.0607, 0.1660, 96.0, 46},
    {"freetype", "QT Polygon 1 e/o fill", 0.0926, 0.5856, 144.3, 62},
    {"freetype", "QT Polygon 1 n/z fill", 0.0679, 0.3660, 73.0, 29},
    {"freetype", "QT Polygon 2 e/o fill", 3.3082, 6.1658, 151.4, 50},
    {"freetype", "QT Polygon 2 n/z fill", 1.9314, 2.8777, 66.9, 33},
    {"freetype", "QT Polygon 3 e/o fill", 0.0235, 0.2179, 193.8, 89},
    {"freetype", "QT Polygon 3 n/z fill", 0.0143, 0.1256, 96.0, 46},
    {"libart", "QT Polygon 1 e/o fill", -0.0285, 0.6702, 42.3, 86},
    {"libart", "QT Polygon 1 n/z fill", -0.0166, 0.5078, 28.6, 64},
    {"libart", "QT Polygon 2 e/o fill", -0.0317, 0.5565, 6.2, 0},
    {"libart", "QT Polygon 2 n/z fill", -0.0178, 0.4919, 3.0, 0},
    {"libart", "QT Polygon 3 e/o fill", 0.3134, 2.1819, 255.0, 955},
    {"libart", "QT Polygon 3 n/z fill", -0.1046, 0.5422, 232.0, 468},
    {"stb", "QT Polygon 1 n/z fill", 0.0483, 0.1862, 71.0, 29},
    {"stb", "QT Polygon 2 n/z fill", 1.9231, 2.6900, 66.9, 33},
    {"stb", "QT Polygon 3 n/z fill", 0.0100, 0.0619, 96.0, 45},
    {"accum", "QT Polygon 1 e/o fill", 0.0762, 0.3657, 142.3, 64},
    {"accum", "QT Polygon 1 n/z fill", 0.0483, 0.1862, 71.0, 29},
    {"accum", "QT Polygon 2 e/o fill", 3.2799, 5.9533, 151.4, 49},
    {"accum", "QT Polygon 2 n/z fill", 1.9218, 2.6900, 66.9, 33},
    {"accum", "QT Polygon 3 e/o fill", 0.0203, 0.1240, 191.8, 89},
    {"accum", "QT Polygon 3 n/z fill", 0.0114, 0.0595, 96.0, 45},
    {"accum-exact", "QT Polygon 1 e/o fill", -0.0010, 0.1041, 3.9, 0},
    {"accum-exact", "QT Polygon 1 n/z fill", -0.0006, 0.0853, 3.1, 0},
    {"accum-exact", "QT Polygon 2 e/o fill", -0.0049, 0.3141, 3.0, 0},
    {"accum-exact", "QT Polygon 2 n/z fill", -0.0025, 0.2978, 3.3, 0},
    {"accum-exact", "QT Polygon 3 e/o fill", -0.0003, 0.0462, 2.3, 0},
    {"accum-exact", "QT Polygon 3 n/z fill", -0.0001, 0.0323, 2.3, 0},
    {"exact", "QT Polygon 1 e/o fill", -0.0006, 0.1009, 0.5, 0},
    {"exact", "QT Polygon 1 n/z fill", -0.0004, 0.0841, 0.5, 0},
    {"exact", "QT Polygon 2 e/o fill", -0.0019, 0.2396, 0.5, 0},
    {"exact", "QT Polygon 2 n/z fill", 0.0058, 0.2334, 0.5, 0},
    {"exact", "QT Polygon 3 e/o fill", -0.0002, 0.0457, 0.5, 0},
    {"exact", "QT Polygon 3 n/z fill", -0.0002, 0.0321, 0.5, 0},
};

const measured* find(const std::string& key, const std::string& test)
{
    for (const measured& m : table)
        if (key == m.key && test == m.test) return &m;
    return nullptr;
}

TEST(peer_data_set_test, every_filler_within_its_measured_errors_against_exact)
{
    const std::vector<first_run_accuracy> runs = first_run_accuracies();
    ASSERT_FALSE(runs.empty());
    for (const first_run_accuracy& r : runs) {
        SCOPED_TRACE(r.key + " / " + r.test);
        // A rule the filler lacks draws nothing (peer_shape_test checks).
        if (!r.drawn) continue;
        const measured* m = find(r.key, r.test);
        ASSERT_NE(m, nullptr) << "no measured bounds: run peer_compare and add its rows";
        const accuracy_figures& f = r.figures;
        // Room for the data sets' float rounding on another machine, not for
        // a change of method.
        EXPECT_LE(std::fabs(f.area_error_pct),
                  std::fabs(m->area_error_pct) * 1.25 + 0.01);
        EXPECT_LE(f.mean_abs_error, m->mean_abs_error * 1.1 + 0.02);
        EXPECT_LE(f.max_abs_error, m->max_abs_error + 2.0);
        EXPECT_LE(f.pixels_off_16, m->pixels_off_16 * 11 / 10 + 2);
        // The sign of a sizeable area error is part of the finding.
        if (std::fabs(m->area_error_pct) > 0.05) {
            EXPECT_GT(f.area_error_pct * m->area_error_pct, 0.0);
        }
    }
}

} // namespace
