// agg_perf_report: the benchmark without a window. Wires the same filler,
// test set and suite as the window program over a 640 x 480 BGRA image in
// memory (or, with --fillers, several fillers in one suite), steps it as
// frames do until it has finished, and prints the overlay's lines and
// per-run statistics, and with several fillers a comparison table;
// optionally writes JSON, PNGs and a bar chart. Links no windowing library,
// so it runs with no display at all.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <unistd.h>

#include "app/benchmark_step.h"
#include "app/benchmark_wiring.h"
#include "app/filler_table.h"
#include "app/multi_benchmark_wiring.h"
#include "app/report/atomic_output_file.h"
#include "app/report/bar_chart.h"
#include "app/report/benchmark_json.h"
#include "app/report/host_context.h"
#include "app/report/png_image_writer.h"
#include "app/report/progress_bar.h"
#include "app/report/report_options.h"
#include "app/report/report_text.h"
#include "app/report/run_recorder.h"
#include "app/report/run_statistics.h"

namespace {

const int exit_failure = 1; // an output could not be written, or no memory
const int exit_usage = 2;

const int image_width = 640;
const int image_height = 480;
const int bytes_per_pixel = 4; // B, G, R, A

const char program[] = "agg_perf_report";

int fail_write(const char* what, const char* path)
{
    std::fprintf(stderr, "%s: cannot write %s '%s': %s\n", program, what, path,
                 std::strerror(errno));
    return exit_failure;
}

int fail_memory()
{
    std::fprintf(stderr, "%s: out of memory\n", program);
    return exit_failure;
}

// dir/name, or false when it does not fit.
bool join_path(char* out, std::size_t size, const char* dir, const char* name)
{
    const int n = std::snprintf(out, size, "%s/%s", dir, name);
    return n >= 0 && std::size_t(n) < size;
}

bool write_png_file(const char* path, const agg::rendering_buffer& image)
{
    atomic_output_file file;
    if (!file.open(path))
        return false;
    if (!write_png(file.stream(), image)) {
        errno = EIO;
        return false; // file removes the partial stream
    }
    return file.commit();
}

// Draws the chart of the medians into a new image and writes it as a PNG
// through file (already open). False, with errno set, when memory runs out
// or writing fails.
bool write_chart(atomic_output_file& file, const benchmark_suite& suite,
                 const benchmark_result* results)
{
    const int32_t tests = suite.test_count, fillers = suite.filler_count;
    const char** test_names = new (std::nothrow) const char*[size_t(tests)];
    const char** filler_names = new (std::nothrow) const char*[size_t(fillers)];
    double* medians = new (std::nothrow) double[size_t(tests) * size_t(fillers)];
    unsigned char* pixels = new (std::nothrow)
        unsigned char[bar_chart_width * bar_chart_height * bytes_per_pixel];
    bool ok = test_names && filler_names && medians && pixels;
    if (ok) {
        for (int32_t t = 0; t < tests; ++t)
            test_names[t] = suite.slot_test_name(t) ? suite.slot_test_name(t) : "";
        for (int32_t f = 0; f < fillers; ++f) {
            const char* name = suite.slot_filler_name(f * tests);
            filler_names[f] = name ? name : "";
        }
        for (int32_t s = 0; s < tests * fillers; ++s)
            medians[s] = results[s].stats.median;
        agg::rendering_buffer image(pixels, bar_chart_width, bar_chart_height,
                                    bar_chart_width * bytes_per_pixel);
        draw_bar_chart(image, {test_names, tests, filler_names, fillers, medians});
        if (!write_png(file.stream(), image)) {
            errno = EIO;
            ok = false;
        } else {
            ok = file.commit();
        }
    } else {
        errno = ENOMEM;
    }
    delete[] test_names;
    delete[] filler_names;
    delete[] medians;
    delete[] pixels;
    return ok;
}

// Everything a run owns; released in the wiring's order on every path out.
// One filler runs through wire_benchmark exactly as the window does;
// several run through a filler_lineup.
struct report_run
{
    unsigned char* pixels = nullptr;
    agg::rendering_buffer image;
    agg_render_target* target = nullptr;
    filler_lineup* lineup = nullptr;
    benchmark_suite* suite = nullptr;
    run_recorder recorder;
    benchmark_result* results = nullptr;
    char (*names)[128] = nullptr;

    ~report_run()
    {
        delete[] results;
        delete[] names;
        if (suite) suite->observer = nullptr;
        if (lineup)
            release_multi_benchmark(lineup, suite);
        else
            release_benchmark(target, suite);
        delete[] pixels;
    }

    render_target* suite_target()
    {
        return lineup ? &lineup->target() : static_cast<render_target*>(target);
    }
};

} // namespace

int main(int argc, char** argv)
{
    report_options options;
    char error[256];
    switch (parse_report_options(argc, argv, options, error, sizeof error)) {
    case parse_outcome::help:
        print_report_usage(stdout);
        return 0;
    case parse_outcome::list_fillers:
        print_filler_list(stdout);
        return 0;
    case parse_outcome::usage_error:
        std::fprintf(stderr, "%s: %s (see --help)\n", program, error);
        return exit_usage;
    case parse_outcome::run:
        break;
    }

    // Outputs are checked before the benchmark runs, so that a bad path
    // costs no waiting; the JSON's temporary file is made now.
    atomic_output_file json;
    if (options.json_path && !json.open(options.json_path))
        return fail_write("JSON file", options.json_path);
    if (options.png_dir && !ensure_writable_directory(options.png_dir))
        return fail_write("images into", options.png_dir);
    atomic_output_file chart;
    if (options.chart_path && !chart.open(options.chart_path))
        return fail_write("chart", options.chart_path);

    report_run run;
    run.pixels = new (std::nothrow)
        unsigned char[image_width * image_height * bytes_per_pixel];
    if (!run.pixels)
        return fail_memory();
    run.image.attach(run.pixels, image_width, image_height,
                     image_width * bytes_per_pixel);
    // AGG alone is wired exactly as the window wires it.
    if (options.filler_count == 1 &&
        options.fillers[0] == find_filler(reference_filler_key))
        wire_benchmark(run.image, run.target, run.suite);
    else
        wire_multi_benchmark(run.image, options.fillers, options.filler_count,
                             run.lineup, run.suite);
    if (!run.suite)
        return fail_memory();
    benchmark_suite& suite = *run.suite;
    suite.iteration_limit = options.iteration_limit;
    const int32_t slots = suite.slot_count();
    const int32_t runs_per_slot = suite.iteration_limit + 1;
    if (!run.recorder.reserve(slots, runs_per_slot))
        return fail_memory();
    suite.observer = &run.recorder;

    progress_bar progress(stderr, !options.quiet && isatty(STDERR_FILENO));
    const int64_t total_runs = int64_t(slots) * runs_per_slot;
    while (!suite.finished()) {
        const int64_t runs_before = run.recorder.total_runs();
        run_benchmark_step(run.image, run.suite, run.suite_target());
        const int32_t s = run.recorder.last_slot();
        if (options.png_dir && run.recorder.total_runs() != runs_before) {
            const int32_t n = suite.slot_run_count(s);
            const char* which = n == 1 ? "first" : n == runs_per_slot ? "last" : nullptr;
            const char* test = suite.slot_test_name(s);
            char name[160], path[4096];
            if (which && test) {
                if (!png_file_name(name, sizeof name, s, test, which) ||
                    !join_path(path, sizeof path, options.png_dir, name)) {
                    errno = ENAMETOOLONG;
                    return fail_write("image into", options.png_dir);
                }
                if (!write_png_file(path, run.image))
                    return fail_write("image", path);
            }
        }
        progress.update(run.recorder.total_runs(), total_runs,
                        s >= 0 ? suite.slot_test_name(s) : "");
    }
    progress.finish();

    run.results = new (std::nothrow) benchmark_result[size_t(slots)];
    run.names = new (std::nothrow) char[size_t(slots)][128];
    if (!run.results || !run.names)
        return fail_memory();
    for (int32_t s = 0; s < slots; ++s) {
        const char* filler_name = suite.slot_filler_name(s);
        const char* test_name = suite.slot_test_name(s);
        std::snprintf(run.names[s], sizeof run.names[s], "%s/%s",
                      filler_name ? filler_name : "", test_name ? test_name : "");
        run.results[s].name = run.names[s];
        run.results[s].stats = compute_run_statistics(
            run.recorder.durations_ms(s), run.recorder.run_count(s));
    }

    if (!options.quiet) {
        print_overlay_lines(stdout, suite);
        std::fputc('\n', stdout);
        print_statistics_table(stdout, run.results, slots);
        if (suite.filler_count > 1) {
            std::fputc('\n', stdout);
            print_comparison_table(stdout, suite, run.results,
                                   reference_filler_index(options));
        }
        std::fflush(stdout);
    }
    if (options.json_path) {
        host_context context;
        read_host_context(context, argv[0]);
        write_benchmark_json(json.stream(), context, run.results, slots);
        if (!json.commit())
            return fail_write("JSON file", options.json_path);
    }
    if (options.chart_path && !write_chart(chart, suite, run.results))
        return errno == ENOMEM ? fail_memory() : fail_write("chart", options.chart_path);
    return 0;
}
