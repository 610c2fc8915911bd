// Every figure of the figure table, measured on the built-in data sets.
#include <gtest/gtest.h>

#include "tools/polygon_stats.h"
#include "tools/polygon_stats_data_sets.h"
#include "tools/polygon_stats_table.h"

namespace {

class data_set_figures : public testing::TestWithParam<int32_t>
{};

// The parameter is an index into data_sets, while a table row names its set by the number field,
// so the loop scans the whole table and skips the rows of other sets.
TEST_P(data_set_figures, every_figure_meets_its_target)
{
    const data_set& set = data_sets[GetParam()];
    const polygon_stats stats = compute_polygon_stats(set.points, set.vertex_count);
    int32_t rows = 0;
    for (int32_t i = 0; i < figure_row_count; ++i) {
        const figure_row& row = figure_rows[i];
        if (row.data_set != set.number) continue;
        ++rows;
        const figure_value measured = measure_figure(row, stats);
        EXPECT_TRUE(figure_passes(row, measured))
            << set.name << ": " << figure_name(row) << " measured "
            << format_figure_value(row, measured) << ", target "
            << format_figure_value(row, row.target) << " (" << format_tolerance(row)
            << ")";
    }
    // Without this count a set that no row names would pass with nothing checked.
    EXPECT_GT(rows, 0) << "no figures listed for " << set.name;
}

INSTANTIATE_TEST_SUITE_P(polygons, data_set_figures, testing::Range(0, data_set_count),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             // gtest accepts only letters, digits and underscores here, and each
                             // name must be unique.
                             return std::string(data_sets[info.param].name);
                         });

} // namespace
