// The six polygon tests run through one suite with every filler, as the
// programs wire them: each filler's image of a test's first run (matrix
// (1, 0, 0, 1, 5, 5)) must cover the same area as AGG's, within 2 %, so a
// filler that drops or doubles a region, or fills by the other rule, fails.
// The data sets are read at run time, so the check follows them when they
// are regenerated.
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/filler_table.h"
#include "peer_rig.h"
#include "polygons/polygon_test_set.h"

namespace
{

struct looser_bound
{
    const char* filler;
    const char* test_prefix;
    double tolerance; // relative to AGG's area
};

// Polygon 2 is a band about half a pixel wide, wound into a 40 x 30 pixel
// knot. Cairo's converter covers such pixels, where many edges meet, a few
// levels short (measured: 3.9 % of the area under even-odd, 2.5 % under
// non-zero); the exact-area rasterizers stay within 0.8 %. At this size
// the two rules differ by 6 %, so for Cairo on this polygon the area no
// longer tells the rules apart.
const looser_bound looser_bounds[] = {
    {"Cairo filler", "QT Polygon 2 ", 0.05},
};

double area_tolerance(const first_run_image& i)
{
    for (const looser_bound& b : looser_bounds)
        if (i.filler == b.filler &&
            i.test.compare(0, std::strlen(b.test_prefix), b.test_prefix) == 0)
            return b.tolerance;
    return 0.02;
}

TEST(peer_data_set_test, every_filler_covers_aggs_area_in_every_test)
{
    const std::vector<first_run_image> images = first_run_images();
    ASSERT_EQ(images.size(), size_t(filler_table_size() * polygon_test_count));

    std::map<std::string, const first_run_image*> agg;
    for (int32_t t = 0; t < polygon_test_count; ++t) {
        // Slots run filler by filler, AGG first, tests in their own order.
        EXPECT_EQ(images[t].filler, "AGG filler");
        EXPECT_EQ(images[t].test, polygon_test_names[t]);
        agg[images[t].test] = &images[t];
    }
    for (const first_run_image& i : images) {
        SCOPED_TRACE(i.test + " / " + i.filler);
        const double reference = covered_area(agg.at(i.test)->coverage);
        ASSERT_GT(reference, 0.0);
        EXPECT_NEAR(covered_area(i.coverage) / reference, 1.0, area_tolerance(i));
    }
}

} // namespace
