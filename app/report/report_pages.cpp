/*
 * Builds the HTML page and the Markdown summary from one set of tables, so both state the same
 * figures. open creates the files asked for; write reads the run conditions, derives the
 * comparison and accuracy tables, commits the Markdown and then the page, whose charts are first
 * rendered as PNG bytes in memory. The first failure ends either call with an exit status.
 */
#include "app/report/report_pages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/report/bar_chart_writer.h"
#include "app/report/data_uri.h"
#include "app/report/html_report.h"
#include "app/report/markdown_report.h"
#include "app/report/report_failure.h"
#include "app/report/result_tables.h"
#include "app/report/run_conditions.h"

namespace {

// A chart's PNG file bytes.
bool chart_png(const result_layout& layout, const benchmark_result* results,
               chart_figure figure, std::string& png)
{
    // The chart writer wants a FILE pointer, so write_to_memory hands it one and gathers the
    // output in png.
    return write_to_memory(
        [&](FILE* out) { return write_bar_chart_png(out, layout, results, figure); },
        png);
}

} // namespace

int report_pages::open(const report_options& options)
{
    if (options.html_path && !html.open(options.html_path))
        return fail_write("page", options.html_path);
    if (options.markdown_path && !markdown.open(options.markdown_path))
        return fail_write("Markdown file", options.markdown_path);
    return 0;
}

int report_pages::write(const report_options& options, const report_run& run, int argc,
                        const char* const* argv)
{
    if (!options.html_path && !options.markdown_path) return 0;
    try {
        run_conditions conditions;
        read_run_conditions(conditions, argc, argv);
        const result_layout layout = run.rounds.layout();
        const int32_t reference = reference_filler_index(options);
        const result_table comparison =
            comparison_table(layout, run.results, reference, options.rounds);
        const result_table accuracy = accuracy_table(layout, run.results);
        // The accuracy table is built either way; the null pointer is what tells both writers that
        // no accuracy pass ran.
        const result_table* measured = options.accuracy ? &accuracy : nullptr;
        if (options.markdown_path) {
            write_markdown_report(markdown.stream(), conditions, comparison, measured);
            // Committed before any page work, so a page that fails later leaves the summary in
            // place.
            if (!markdown.commit())
                return fail_write("Markdown file", options.markdown_path);
        }
        if (!options.html_path) return 0;
        std::string speed_chart, accuracy_chart;
        // Without the accuracy pass the second chart is not rendered and its string stays empty.
        if (!chart_png(layout, run.results, chart_figure::median_time, speed_chart) ||
            (options.accuracy &&
             !chart_png(layout, run.results, chart_figure::mean_error, accuracy_chart)))
            return fail_write("page", options.html_path);
        // parts holds pointers to locals of this block and to the run's gallery, so it must not
        // outlive them.
        html_report_parts parts;
        parts.conditions = &conditions;
        parts.layout = layout;
        parts.results = run.results;
        parts.reference = reference;
        parts.comparison = &comparison;
        parts.accuracy = measured;
        parts.speed_chart = &speed_chart;
        parts.accuracy_chart = options.accuracy ? &accuracy_chart : nullptr;
        parts.gallery = &run.gallery;
        parts.clock = options.clock == report_clock::cpu ? "thread CPU" : "wall";
        parts.rounds = options.rounds;
        // Runs are numbered from 0 here: a limit of 200 gives 201 runs, the last being number 200.
        parts.last_run = options.iteration_limit;
        if (!write_html_report(html.stream(), parts) || !html.commit())
            return fail_write("page", options.html_path);
    } catch (const std::bad_alloc&) {
        // An allocation that throws while tables or charts are built ends as an exit status; a
        // Markdown file already committed stays.
        return fail_memory();
    }
    return 0;
}
