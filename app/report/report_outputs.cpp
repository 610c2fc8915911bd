/*
 * Opens the requested output files before the run and fills them from the summarized results
 * afterwards, turning a failure into the exit status that fail_write returns. The two extra charts
 * take names derived from the --chart path; open keeps these in the object and write uses them in
 * its messages. Both calls therefore need the same options and the same object. Each call stops at
 * its first failure.
 */
#include "app/report/report_outputs.h"

#include <cerrno>

#include "app/report/bar_chart_writer.h"
#include "app/report/benchmark_json.h"
#include "app/report/host_context.h"
#include "app/report/report_failure.h"
#include "app/report/shape_cost_chart.h"

int report_outputs::open(const report_options& options, const test_list* tests)
{
    if (options.json_path && !json.open(options.json_path))
        return fail_write("JSON file", options.json_path);
    if (options.png_dir && !ensure_writable_directory(options.png_dir))
        return fail_write("images into", options.png_dir);
    if (options.chart_path && !chart.open(options.chart_path))
        return fail_write("chart", options.chart_path);
    if (options.chart_path && options.accuracy) {
        if (!accuracy_chart_path(accuracy_chart_name, sizeof accuracy_chart_name,
                                 options.chart_path)) {
            // A derived name that does not fit its buffer fails without a system call, so errno is
            // set by hand before fail_write.
            errno = ENAMETOOLONG;
            return fail_write("chart", options.chart_path);
        }
        if (!accuracy_chart.open(accuracy_chart_name))
            return fail_write("chart", accuracy_chart_name);
    }
    // With tests null or without batches, shape_chart_name stays empty, which write later takes as
    // no such chart.
    if (options.chart_path && tests && has_shape_batches(*tests)) {
        if (!shape_cost_chart_path(shape_chart_name, sizeof shape_chart_name,
                                   options.chart_path)) {
            errno = ENAMETOOLONG;
            return fail_write("chart", options.chart_path);
        }
        if (!shape_chart.open(shape_chart_name)) return fail_write("chart", shape_chart_name);
    }
    return 0;
}

int report_outputs::write(const report_options& options, const test_list& tests,
                          const round_results& rounds, const benchmark_result* results,
                          const char* executable)
{
    // The JSON is committed before any chart is drawn, so a chart that fails later does not undo
    // it.
    if (options.json_path) {
        host_context context;
        read_host_context(context, executable);
        write_benchmark_json(json.stream(), context, results, rounds.key_count(), &tests);
        if (!json.commit()) return fail_write("JSON file", options.json_path);
    }
    const result_layout layout = rounds.layout();
    if (options.chart_path &&
        !write_bar_chart(chart, layout, results, chart_figure::median_time))
        return fail_write("chart", options.chart_path);
    if (options.chart_path && options.accuracy &&
        !write_bar_chart(accuracy_chart, layout, results, chart_figure::mean_error))
        return fail_write("chart", accuracy_chart_name);
    // Tests the name rather than the options, since the batch check made in open is not repeated
    // here.
    if (shape_chart_name[0] && !write_shape_cost_chart(shape_chart, layout, results, tests))
        return fail_write("chart", shape_chart_name);
    return 0;
}
