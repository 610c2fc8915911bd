/*
 * Turns results into tables of ready-made text cells, leaving the layout to whoever draws them.
 * Both builders go test by test and, within a test, filler by filler, looking up each result at
 * filler * test_count + test. comparison_table decides its columns first, from the number of
 * rounds and fillers, and each row then has to add its cells under the same conditions. Ratios and
 * rounds needed come from report_text's functions, so they agree with the text on standard output.
 */
#include "app/report/result_tables.h"

#include <cstdio>

#include "app/report/median_interval.h"
#include "app/report/report_text.h"

namespace {

// A std::string cannot be built from a null pointer, so a missing name becomes an empty cell.
const char* name_or_blank(const char* s)
{
    return s ? s : "";
}

// pattern may use one or both numbers, as printf ignores arguments left over; its conversions must
// be for doubles. cell("x%.3f", 1.5) gives "x1.500". Text beyond 63 characters is cut.
std::string cell(const char* pattern, double a, double b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

} // namespace

result_table comparison_table(const result_layout& layout,
                              const benchmark_result* results, int32_t reference,
                              int32_t rounds)
{
    const int32_t tests = layout.test_count, fillers = layout.filler_count;
    // Falls back to the first filler, as the text tables do, before the index is used for the
    // caption and the base result.
    if (reference < 0 || reference >= fillers) reference = 0;
    const bool intervals = rounds > 1, ratios = fillers > 1;
    result_table table;
    table.caption = "Median time of one run in ms";
    if (ratios)
        table.caption += std::string("; ratio = median over ") +
                         name_or_blank(layout.filler_names[reference]) +
                         "'s on the same test";
    if (intervals) {
        const double coverage = median_order_interval(rounds, median_confidence).coverage;
        table.caption += "; intervals from the medians of " + std::to_string(rounds) +
                         " rounds, coverage " + cell("%.1f%%", coverage * 100);
        if (coverage < median_confidence)
            table.caption += cell(" (%.0f%% takes ", median_confidence * 100) +
                             std::to_string(rounds_for_median_confidence()) + ")";
        table.caption += "; noisy: an interval's half-width is over " +
                         cell("%.0f%%", noisy_half_width * 100) + " of its centre";
    }
    // Adds to header and numeric together, so the two stay the same length. One round and one
    // filler give 3 columns; several of both give 7.
    const auto column = [&](bool wanted, const char* name, bool numeric) {
        if (!wanted) return;
        table.header.push_back(name);
        table.numeric.push_back(numeric);
    };
    column(true, "test", false);
    column(true, "filler", false);
    column(true, "median ms", true);
    column(intervals, "interval ms", true);
    column(ratios, "ratio", true);
    column(intervals && ratios, "ratio interval", true);
    column(intervals, "noise", false); // "noisy" or blank

    for (int32_t t = 0; t < tests; ++t) {
        const benchmark_result& base = results[reference * tests + t];
        for (int32_t f = 0; f < fillers; ++f) {
            const benchmark_result& r = results[f * tests + t];
            std::vector<std::string> row = {name_or_blank(layout.test_names[t]),
                                            name_or_blank(layout.filler_names[f])};
            bool noisy = false;
            // The note sits in the median's column and resize fills the rest with empty cells. The
            // header has at least three columns, so the note is not cut off.
            if (r.note) {
                row.push_back(r.note);
                row.resize(table.header.size());
                table.rows.push_back(row);
                table.noisy.push_back(false);
                continue;
            }
            // This is the median in stats, over the runs of all rounds, whereas the noise check
            // below is centred on the interval's median, taken from the rounds' medians. The two
            // can differ.
            row.push_back(cell("%.4f", r.stats.median));
            if (intervals) {
                const median_interval& m = r.interval;
                row.push_back(cell("%.4f .. %.4f", m.low, m.high));
                noisy = interval_is_noisy(m.median, m.low, m.high);
            }
            // A reference left out of a test gives no ratios there.
            const ratio_interval q = base.note ? ratio_interval() : paired_ratio(r, base);
            // With several rounds the ratio is the median of per-round ratios, not a quotient of
            // medians. One run a round of 2, 3, 8 against 1, 3, 4 gives ratios 2, 1, 2 and so
            // x2.000, though both medians are 3. A single round uses the plain quotient, and a
            // dash stands where neither can be had.
            if (ratios) {
                const double base_median = base.note ? 0.0 : base.stats.median;
                if (f == reference)
                    row.push_back("x1");
                else if (intervals && q.known)
                    row.push_back(cell("x%.3f", q.ratio));
                else if (!intervals && base_median > 0)
                    row.push_back(cell("x%.3f", r.stats.median / base_median));
                else
                    row.push_back("-");
            }
            // The same condition as for the column above. An empty cell is still added for the
            // reference or an unknown ratio, or the noise cell would slip one column to the left.
            if (intervals && ratios) {
                if (f != reference && q.known) {
                    row.push_back(cell("%.3f .. %.3f", q.low, q.high));
                    noisy = noisy || interval_is_noisy(q.ratio, q.low, q.high);
                } else {
                    row.push_back("");
                }
            }
            if (intervals) row.push_back(noisy ? "noisy" : "");
            table.rows.push_back(row);
            table.noisy.push_back(noisy);
        }
    }
    return table;
}

// Builds the same six columns whatever the number of fillers. The noisy flags are all false, but
// there is still one per row, as result_table asks.
result_table accuracy_table(const result_layout& layout, const benchmark_result* results)
{
    result_table table;
    table.caption =
        "Accuracy against exact coverage, the worse of the first and the last "
        "frame; errors in levels of 1/255";
    table.header = {"test",       "filler",    "area error",
                    "mean error", "max error", "pixels > 16"};
    table.numeric = {false, false, true, true, true, true};
    const int32_t tests = layout.test_count, fillers = layout.filler_count;
    for (int32_t t = 0; t < tests; ++t) {
        for (int32_t f = 0; f < fillers; ++f) {
            const benchmark_result& r = results[f * tests + t];
            std::vector<std::string> row = {name_or_blank(layout.test_names[t]),
                                            name_or_blank(layout.filler_names[f])};
            const accuracy_figures& a = r.accuracy;
            if (r.note) {
                row.push_back(r.note);
                // Pads with empty cells after the note, while the branch below fills the four
                // figures with dashes to show that nothing was measured.
                row.resize(table.header.size());
            } else if (!a.measured) {
                row.resize(table.header.size(), "-");
            } else {
                row.push_back(cell("%+.3f%%", a.area_error_pct));
                row.push_back(cell("%.3f", a.mean_abs_error));
                row.push_back(cell("%.1f", a.max_abs_error));
                row.push_back(std::to_string((long long)a.pixels_off_16));
            }
            table.rows.push_back(row);
            table.noisy.push_back(false);
        }
    }
    return table;
}
