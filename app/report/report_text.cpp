/*
 * Prints measured results as fixed-width text tables, each printer taking an open stream and
 * arrays indexed by key. print_report sets the order: it takes the layout and the overlay sums
 * from round_results and the figures from results, and adds further tables as the number of
 * fillers and the options call for them. A key is filler * test_count + test, so the tables that
 * go test by test compute that index for each cell. In the tables laid out here, a result with a
 * note shows the note, or one word for it, in place of its figures.
 */
#include "app/report/report_text.h"

#include <cstring>

#include "app/overlay_text.h"
#include "app/report/fill_counters.h"
#include "app/report/instruction_count.h"
#include "app/report/report_options.h"
#include "app/report/shape_cost_table.h"

namespace {

// The %s of printf needs a real string, so a null name is turned into one that prints as nothing.
const char* or_empty(const char* s)
{
    return s ? s : "";
}

// A null name counts as length 0. at_least keeps the column no narrower than its own heading, such
// as 4 for "test".
int widest(const char* const* names, int32_t count, int at_least)
{
    int width = at_least;
    for (int32_t i = 0; i < count; ++i) {
        const int n = int(std::strlen(or_empty(names[i])));
        if (n > width) width = n;
    }
    return width;
}

// line without its trailing blanks, then a newline.
void trim_and_print(FILE* out, char* line)
{
    // Cuts the caller's buffer in place, so line must be writable. A line of blanks alone becomes
    // an empty one.
    std::size_t n = std::strlen(line);
    while (n > 0 && line[n - 1] == ' ') --n;
    line[n] = '\0';
    std::fprintf(out, "%s\n", line);
}

// "n/a" or "failed": the first word of a result's note.
const char* note_word(const char* note)
{
    // Compares the first three characters only: "n/a" followed by a reason gives "n/a", and any
    // other text gives "failed". note must not be null.
    return std::strncmp(note, "n/a", 3) == 0 ? "n/a" : "failed";
}

} // namespace

void print_overlay_lines(FILE* out, const result_layout& layout,
                         const int32_t* elapsed_us, const int32_t* run_counts,
                         const benchmark_result* results)
{
    const int32_t n = layout.filler_count * layout.test_count;
    for (int32_t k = 0; k < n; ++k) {
        char line[overlay_line_capacity];
        line[0] = '\0';
        // Splits the key back into its parts: with 3 tests, key 5 is filler 5 / 3 = 1 and test 5 %
        // 3 = 2.
        const char* filler_name = layout.filler_names[k / layout.test_count];
        const char* test_name = layout.test_names[k % layout.test_count];
        // Without results there are no notes and each named key gets a time. A missing filler or
        // test name leaves line empty, but its newline is still printed, which keeps one output
        // line per key.
        const char* note = results ? results[k].note : nullptr;
        if (filler_name && test_name && note)
            std::snprintf(line, sizeof line, "%s: %s %s", filler_name, test_name,
                          note_word(note));
        else if (filler_name && test_name)
            format_overlay_line(line, sizeof line, filler_name, test_name,
                                overlay_average_ms(elapsed_us[k], run_counts[k]));
        std::fprintf(out, "%s\n", line);
    }
}

void print_statistics_table(FILE* out, const benchmark_result* results, int32_t count)
{
    int width = 4; // "test"
    for (int32_t i = 0; i < count; ++i) {
        const int n = int(std::strlen(results[i].name));
        if (n > width) width = n;
    }
    std::fprintf(out, "%-*s %6s %11s %11s %11s %11s %11s\n", width, "test", "runs",
                 "mean ms", "median ms", "min ms", "max ms", "stddev ms");
    for (int32_t i = 0; i < count; ++i) {
        const run_statistics& s = results[i].stats;
        // The note takes the row from the "runs" column onwards, and the figures in s are not
        // printed.
        if (results[i].note) {
            std::fprintf(out, "%-*s %s\n", width, results[i].name, results[i].note);
            continue;
        }
        std::fprintf(out, "%-*s %6d %11.6f %11.6f %11.6f %11.6f %11.6f\n", width,
                     results[i].name, int(s.count), s.mean, s.median, s.min, s.max,
                     s.stddev);
    }
}

void print_comparison_table(FILE* out, const result_layout& layout,
                            const benchmark_result* results, int32_t reference)
{
    const int32_t tests = layout.test_count, fillers = layout.filler_count;
    // An index outside the fillers falls back to the first one, so that the name and result
    // lookups below stay inside their arrays.
    if (reference < 0 || reference >= fillers) reference = 0;
    const int width = widest(layout.test_names, tests, 4); // "test"
    // A cell is "<median> ms x<ratio>", 20 characters, under its filler.
    std::fprintf(out, "median ms per run; x = ratio to %s\n",
                 or_empty(layout.filler_names[reference]));
    std::fprintf(out, "%-*s", width, "test");
    for (int32_t f = 0; f < fillers; ++f)
        std::fprintf(out, "  %20s", or_empty(layout.filler_names[f]));
    std::fputc('\n', out);
    for (int32_t t = 0; t < tests; ++t) {
        std::fprintf(out, "%-*s", width, or_empty(layout.test_names[t]));
        const benchmark_result& reference_result = results[reference * tests + t];
        // Zero stands for a reference without a usable median. The base > 0 test below then prints
        // a dash, which also avoids dividing by a median of zero. With a base of 2.0, a median of
        // 3.0 prints as "x 1.50".
        const double base = reference_result.note ? 0.0 : reference_result.stats.median;
        for (int32_t f = 0; f < fillers; ++f) {
            const double m = results[f * tests + t].stats.median;
            if (const char* note = results[f * tests + t].note)
                std::fprintf(out, "  %20s", note_word(note));
            else if (base > 0)
                std::fprintf(out, "  %10.4f ms x%5.2f", m, m / base);
            else
                std::fprintf(out, "  %10.4f ms x    -", m);
        }
        std::fputc('\n', out);
    }
}

int32_t rounds_for_median_confidence()
{
    // Counting up from one makes the first count that passes the smallest. The loop relies on the
    // coverage reaching median_confidence at some count.
    int32_t enough = 1;
    while (median_order_interval(enough, median_confidence).coverage < median_confidence)
        ++enough;
    return enough;
}

ratio_interval paired_ratio(const benchmark_result& a, const benchmark_result& ref)
{
    // The arrays hold report_max_rounds values, which is why the loop also stops on n. Both are
    // filled at the same n, so equal indices come from the same round: if ref ran nothing in round
    // 1 of rounds 0 to 2, entries 0 and 1 hold rounds 0 and 2.
    double mine[report_max_rounds], theirs[report_max_rounds], scratch[report_max_rounds];
    int32_t n = 0;
    for (int32_t r = 0; r < a.round_count && r < ref.round_count && n < report_max_rounds;
         ++r) {
        const round_summary &x = a.rounds[r], &y = ref.rounds[r];
        if (x.runs <= 0 || y.runs <= 0) continue;
        // Each side follows the clock its own result was summarized with, so the ratio compares
        // like with like when both were summarized with the same cpu_clock.
        mine[n] = a.cpu_clock ? x.cpu_median_ms : x.wall_median_ms;
        theirs[n] = ref.cpu_clock ? y.cpu_median_ms : y.wall_median_ms;
        ++n;
    }
    return compute_paired_ratio_interval(mine, theirs, n, scratch, median_confidence);
}

void print_interval_table(FILE* out, const result_layout& layout,
                          const benchmark_result* results, int32_t reference,
                          int32_t rounds)
{
    const int32_t tests = layout.test_count, fillers = layout.filler_count;
    if (reference < 0 || reference >= fillers) reference = 0;
    const int test_width = widest(layout.test_names, tests, 4);       // "test"
    const int filler_width = widest(layout.filler_names, fillers, 6); // "filler"
    // Every key has one median per round: one coverage for the table.
    const double coverage = median_order_interval(rounds, median_confidence).coverage;
    std::fprintf(out, "intervals from the medians of %d rounds, coverage %.1f%%",
                 int(rounds), coverage * 100);
    // Too few rounds still give a table; the heading then states the coverage reached and how many
    // rounds the wanted confidence takes.
    if (coverage < median_confidence)
        std::fprintf(out, " (%.0f%% takes %d)", median_confidence * 100,
                     int(rounds_for_median_confidence()));
    std::fprintf(out, ": median ms per run; x = ratio to %s\n",
                 or_empty(layout.filler_names[reference]));
    // Rows are built in a buffer so that no line ends in blanks.
    char line[512];
    // at is the length written so far and the place where the next part goes on. It is a valid
    // offset only while the row fits in line; names that come from round_results have at most 127
    // characters each.
    int at = std::snprintf(line, sizeof line, "%-*s  %-*s %10s  %-24s", test_width,
                           "test", filler_width, "filler", "median ms", "interval ms");
    if (fillers > 1)
        std::snprintf(line + at, sizeof line - at, "  %7s  %s", "ratio", "interval");
    trim_and_print(out, line);
    for (int32_t t = 0; t < tests; ++t) {
        const benchmark_result& base = results[reference * tests + t];
        for (int32_t f = 0; f < fillers; ++f) {
            if (const char* note = results[f * tests + t].note) {
                std::snprintf(line, sizeof line, "%-*s  %-*s %s", test_width,
                              or_empty(layout.test_names[t]), filler_width,
                              or_empty(layout.filler_names[f]), note);
                trim_and_print(out, line);
                continue;
            }
            const median_interval& m = results[f * tests + t].interval;
            // Starts from the median's own interval. The ratio's interval can add the mark further
            // down but cannot take it away.
            bool noisy = interval_is_noisy(m.median, m.low, m.high);
            at = std::snprintf(line, sizeof line, "%-*s  %-*s %10.4f  %10.4f .. %-10.4f",
                               test_width, or_empty(layout.test_names[t]), filler_width,
                               or_empty(layout.filler_names[f]), m.median, m.low, m.high);
            // A reference left out of a test gives no ratios there.
            const ratio_interval r =
                base.note ? ratio_interval() : paired_ratio(results[f * tests + t], base);
            // The reference is 1 by definition and has no bounds. The 18 blanks are the width of
            // the bounds in the last branch, 7 + 4 + 7, and trim_and_print removes them again when
            // no "noisy" follows.
            if (fillers > 1 && f == reference) {
                // Blank ratio bounds keep the marks after them in one column.
                at +=
                    std::snprintf(line + at, sizeof line - at, "  x%6.3f  %18s", 1.0, "");
            } else if (fillers > 1 && !r.known) {
                at += std::snprintf(line + at, sizeof line - at, "  x     -  %18s", "");
            } else if (fillers > 1) {
                at += std::snprintf(line + at, sizeof line - at,
                                    "  x%6.3f  %7.3f .. %-7.3f", r.ratio, r.low, r.high);
                noisy = noisy || interval_is_noisy(r.ratio, r.low, r.high);
            }
            if (noisy) std::snprintf(line + at, sizeof line - at, "  noisy");
            trim_and_print(out, line);
        }
    }
}

void print_accuracy_table(FILE* out, const benchmark_result* results, int32_t count)
{
    int width = 4; // "test"
    for (int32_t i = 0; i < count; ++i) {
        const int n = int(std::strlen(results[i].name));
        if (n > width) width = n;
    }
    std::fputs("accuracy against exact coverage, worse of the first and last frame;\n"
               "errors in levels of 1/255\n",
               out);
    std::fprintf(out, "%-*s %10s %9s %9s %12s\n", width, "test", "area err", "mean err",
                 "max err", "pixels > 16");
    for (int32_t i = 0; i < count; ++i) {
        const accuracy_figures& a = results[i].accuracy;
        if (results[i].note) {
            std::fprintf(out, "%-*s %s\n", width, results[i].name, results[i].note);
            continue;
        }
        // Dashes keep a result that was not measured apart from one measured with an error of
        // zero.
        if (!a.measured) {
            std::fprintf(out, "%-*s %10s %9s %9s %12s\n", width, results[i].name, "-",
                         "-", "-", "-");
            continue;
        }
        // Nine characters and the per cent sign fill the ten of the "area err" heading; the plus
        // flag shows the sign of positive errors too.
        std::fprintf(out, "%-*s %+9.3f%% %9.3f %9.1f %12lld\n", width, results[i].name,
                     a.area_error_pct, a.mean_abs_error, a.max_abs_error,
                     (long long)a.pixels_off_16);
    }
}

// results must hold one entry per key of rounds, filled by its summarize, because the tables index
// both by the same layout.
void print_report(FILE* out, const report_options& options, const round_results& rounds,
                  const benchmark_result* results)
{
    const result_layout layout = rounds.layout();
    const int32_t keys = rounds.key_count();
    const int32_t reference = reference_filler_index(options);
    // These lines average the suite's microsecond sums, while the tables below use the recorded
    // run times, so the two can differ slightly.
    print_overlay_lines(out, layout, rounds.overlay_elapsed_us(),
                        rounds.overlay_run_counts(), results);
    std::fputc('\n', out);
    if (options.clock == report_clock::cpu)
        std::fputs("times below are thread CPU time\n", out);
    print_statistics_table(out, results, keys);
    // With a single filler each ratio would be to itself, so the table is left out.
    if (layout.filler_count > 1) {
        std::fputc('\n', out);
        print_comparison_table(out, layout, results, reference);
    }
    print_shape_cost_table(out, layout, results);
    // options.rounds decides the coverage in the heading, so it has to equal the number of rounds
    // that the results were summarized from.
    if (options.rounds > 1) {
        std::fputc('\n', out);
        print_interval_table(out, layout, results, reference, options.rounds);
    }
    if (options.accuracy) {
        std::fputc('\n', out);
        print_accuracy_table(out, results, keys);
    }
    if (options.instructions) {
        std::fputc('\n', out);
        print_instruction_table(out, layout, results, reference,
                                counted_iterations(options) + 1);
    }
    if (options.counters) {
        std::fputc('\n', out);
        print_counter_table(out, results, keys);
    }
    std::fflush(out);
}
