// agg_perf_report: the benchmark without a window. Wires the same filler,
// test set and suite as the window program over a 640 x 480 BGRA image in
// memory (or, with --fillers, several fillers in one suite), steps it as
// frames do until it has finished, once per round (--rounds), and prints
// the overlay's lines and per-run statistics, with several fillers a
// comparison table and with several rounds a table of intervals;
// optionally writes JSON, PNGs and a bar chart. Links no windowing library,
// so it runs with no display at all.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <unistd.h>

#include "app/benchmark_step.h"
#include "app/benchmark_wiring.h"
#include "app/filler_table.h"
#include "app/multi_benchmark_wiring.h"
#include "app/report/accuracy_pass.h"
#include "app/report/atomic_output_file.h"
#include "app/report/bar_chart.h"
#include "app/report/benchmark_json.h"
#include "app/report/filler_status.h"
#include "app/report/host_context.h"
#include "app/report/png_image_writer.h"
#include "app/report/progress_bar.h"
#include "app/report/report_options.h"
#include "app/report/report_text.h"
#include "app/report/round_results.h"
#include "app/report/round_schedule.h"
#include "app/report/run_recorder.h"

namespace {

const int exit_failure = 1; // an output could not be written, or no memory
const int exit_usage = 2;

const int image_width = 640;
const int image_height = 480;

const char program[] = "agg_perf_report";

int fail_memory()
{
    std::fprintf(stderr, "%s: out of memory\n", program);
    return exit_failure;
}

// Exhausted memory (errno ENOMEM, from fopen, a stdio buffer or libpng) is
// told as such: the one failure the benchmark expects.
int fail_write(const char* what, const char* path)
{
    if (errno == ENOMEM) return fail_memory();
    std::fprintf(stderr, "%s: cannot write %s '%s': %s\n", program, what, path,
                 std::strerror(errno));
    return exit_failure;
}

// A fill that did not draw: no time is printed for a run that did nothing.
int fail_fill(const char* filler_name, const char* test_name, const char* why)
{
    std::fprintf(stderr, "%s: %s failed in test '%s': %s\n", program,
                 filler_name ? filler_name : "?", test_name ? test_name : "?", why);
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
    if (!file.open(path)) return false;
    if (!write_png(file.stream(), image))
        return false; // errno set; file removes the partial stream
    return file.commit();
}

// Writes image as dir/<name made by png_file_name>; 0, or the exit status
// after saying what could not be written.
int write_png_named(const char* dir, int slot, const char* key, const char* test,
                    const char* which, const agg::rendering_buffer& image)
{
    char name[192], path[4096];
    if (!png_file_name(name, sizeof name, slot, key, test, which) ||
        !join_path(path, sizeof path, dir, name)) {
        errno = ENAMETOOLONG;
        return fail_write("image into", dir);
    }
    return write_png_file(path, image) ? 0 : fail_write("image", path);
}

// The second chart's path: "-accuracy" before a ".png" ending, or appended.
bool accuracy_chart_path(char* out, std::size_t size, const char* chart)
{
    const std::size_t n = std::strlen(chart);
    const bool png = n >= 4 && std::strcmp(chart + n - 4, ".png") == 0;
    const int written =
        std::snprintf(out, size, "%.*s-accuracy.png", int(png ? n - 4 : n), chart);
    return written >= 0 && std::size_t(written) < size;
}

// Draws a chart of one value per filler and test (medians in ms, or mean
// errors in levels) into a new image and writes it as a PNG through file
// (already open). False, with errno set, when memory runs out or writing
// fails.
bool write_chart(atomic_output_file& file, const result_layout& layout,
                 const benchmark_result* results, bool accuracy)
{
    const int32_t keys = layout.test_count * layout.filler_count;
    double* medians = new (std::nothrow) double[size_t(keys)];
    const char** notes = new (std::nothrow) const char*[size_t(keys)];
    unsigned char* pixels =
        new (std::nothrow) unsigned char[bar_chart_width * bar_chart_height *
                                         bgra_image::bytes_per_pixel];
    bool ok = medians && notes && pixels;
    if (ok) {
        for (int32_t k = 0; k < keys; ++k) notes[k] = results[k].note;
        for (int32_t k = 0; k < keys; ++k)
            medians[k] = results[k].note ? NAN
                         : accuracy      ? results[k].accuracy.mean_abs_error
                                         : results[k].stats.median;
        agg::rendering_buffer image(pixels, bar_chart_width, bar_chart_height,
                                    bar_chart_width * bgra_image::bytes_per_pixel);
        bar_chart_data data = {layout.test_names, layout.test_count, layout.filler_names,
                               layout.filler_count, medians};
        data.notes = notes;
        if (accuracy) {
            data.unit = "levels";
            data.title = "Mean absolute error against exact coverage per test "
                         "(levels of 1/255, logarithmic scale)";
        }
        if (!draw_bar_chart(image, data)) {
            errno = ENOMEM;
            ok = false;
        } else if (!write_png(file.stream(), image)) {
            ok = false; // errno set
        } else {
            ok = file.commit();
        }
    } else {
        errno = ENOMEM;
    }
    delete[] medians;
    delete[] notes;
    delete[] pixels;
    return ok;
}

// What one round wires; released in the wiring's order on every path out.
// One filler runs through wire_benchmark exactly as the window does;
// several run through a filler_lineup.
struct report_round
{
    filler_kit* kit = nullptr;
    filler_lineup* lineup = nullptr;
    benchmark_suite* suite = nullptr;

    report_round() = default;
    report_round(const report_round&) = delete;
    report_round& operator=(const report_round&) = delete;
    ~report_round()
    {
        if (suite) suite->observer = nullptr;
        if (lineup)
            release_multi_benchmark(lineup, suite);
        else
            release_benchmark(kit, suite);
    }

    // AGG alone is wired exactly as the window wires it; several fillers in
    // the round's order (round_schedule.h). suite stays null when memory ran
    // out.
    void wire(agg::rendering_buffer& image, const report_options& options, int32_t round)
    {
        if (options.filler_count == 1 &&
            options.fillers[0] == find_filler(reference_filler_key)) {
            wire_benchmark(image, kit, suite);
            return;
        }
        const filler_descriptor* order[report_max_fillers];
        rotate_for_round(options.fillers, options.filler_count, round, order);
        wire_multi_benchmark(image, order, options.filler_count, lineup, suite);
    }

    render_target* suite_target()
    {
        return lineup ? &lineup->target() : benchmark_target(kit);
    }

    // Before a step, outside every timed region: the slot it will run (the
    // next one once the current slot has all its runs), whether its filler
    // sits that test out, and if not, whether the fill may run (null) or
    // why not (its filler's kit finds too little memory left).
    const char* prepare_step(const report_options& options, const key_status* status,
                             int32_t& slot)
    {
        slot = suite->current;
        if (!lineup) return nullptr; // AGG alone draws every test
        if (slot < 0 || suite->slot_run_count(slot) > suite->iteration_limit) ++slot;
        if (slot >= suite->slot_count()) return nullptr;
        const int32_t f = slot / suite->test_count, t = slot % suite->test_count;
        int32_t key_filler = 0;
        while (key_filler < options.filler_count &&
               options.fillers[key_filler] != &lineup->descriptor(f))
            ++key_filler;
        const key_status& s = status[key_filler * suite->test_count + t];
        const bool skipped = s.state != key_state::ok;
        lineup->set_skipped(f, skipped);
        return skipped ? nullptr : lineup->before_fill(f);
    }

    // Null when filler f's fills since the last call drew, else why not.
    const char* fill_error(int32_t f)
    {
        return lineup ? lineup->fill_error(f) : kit->fill_error();
    }
};

// Everything the report keeps across rounds.
struct report_run
{
    unsigned char* pixels = nullptr;
    agg::rendering_buffer image;
    run_recorder recorder;
    round_results rounds;
    benchmark_result* results = nullptr;
    exact_frames exact;                   // empty with --no-accuracy
    accuracy_figures* accuracy = nullptr; // per key, with the accuracy pass
    key_status* status = nullptr;         // per key
    unsigned char* scratch_pixels = nullptr;
    agg::rendering_buffer scratch; // error and exact images for --png

    ~report_run()
    {
        delete[] scratch_pixels;
        delete[] status;
        delete[] accuracy;
        delete[] results;
        delete[] pixels;
    }
};

// After a slot's first or last run in the first round, where slots are keys
// (the first round runs the fillers in the order given): the frame's errors
// against the exact frame, and with --png the frame, its error image and,
// with the first filler, the exact frame itself. 0, or the exit status of a
// failed write.
int look_at_frame(report_run& run, const report_options& options,
                  const benchmark_suite& suite, int32_t slot)
{
    const int32_t n = suite.slot_run_count(slot);
    const bool first = n == 1, last = n == suite.iteration_limit + 1;
    const char* test_name = suite.slot_test_name(slot);
    if ((!first && !last) || !test_name) return 0;
    const int32_t test = slot % suite.test_count;
    const char* key = options.fillers[slot / suite.test_count]->key;
    if (run.status[slot].state != key_state::ok) return 0; // left out: nothing was drawn
    const double* exact = run.exact.coverage(test, !first);
    if (exact) merge_worse(run.accuracy[slot], measure_frame(run.image, exact));
    if (!options.png_dir) return 0;
    const char* which = first ? "first" : "last";
    int status = write_png_named(options.png_dir, slot, key, test_name, which, run.image);
    if (status != 0 || !exact) return status;
    char which_error[16];
    std::snprintf(which_error, sizeof which_error, "%s-error", which);
    draw_error_image(run.image, exact, run.scratch);
    status =
        write_png_named(options.png_dir, slot, key, test_name, which_error, run.scratch);
    if (status != 0 || slot >= suite.test_count) return status;
    draw_exact_image(exact, run.scratch);
    return write_png_named(options.png_dir, -1, "exact", test_name, which, run.scratch);
}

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
    atomic_output_file chart, accuracy_chart;
    char accuracy_chart_name[4096] = "";
    if (options.chart_path && !chart.open(options.chart_path))
        return fail_write("chart", options.chart_path);
    if (options.chart_path && options.accuracy) {
        if (!accuracy_chart_path(accuracy_chart_name, sizeof accuracy_chart_name,
                                 options.chart_path)) {
            errno = ENAMETOOLONG;
            return fail_write("chart", options.chart_path);
        }
        if (!accuracy_chart.open(accuracy_chart_name))
            return fail_write("chart", accuracy_chart_name);
    }

    report_run run;
    run.pixels = new (std::nothrow) unsigned char[image_width * image_height *
                                                  bgra_image::bytes_per_pixel];
    if (!run.pixels) return fail_memory();
    run.image.attach(run.pixels, image_width, image_height,
                     image_width * bgra_image::bytes_per_pixel);

    // The exact frames are computed and the fillers' tests decided before
    // anything is timed; comparing a frame with the exact one happens
    // between runs.
    const int32_t keys = options.filler_count * polygon_test_count;
    run.status = new (std::nothrow) key_status[size_t(keys)];
    if (!run.status) return fail_memory();
    if (options.accuracy) {
        run.accuracy = new (std::nothrow) accuracy_figures[size_t(keys)];
        if (!run.accuracy ||
            !run.exact.compute(options.iteration_limit, image_width, image_height))
            return fail_memory();
    }
    if (options.accuracy && options.png_dir) {
        run.scratch_pixels =
            new (std::nothrow) unsigned char[image_width * image_height *
                                             bgra_image::bytes_per_pixel];
        if (!run.scratch_pixels) return fail_memory();
        run.scratch.attach(run.scratch_pixels, image_width, image_height,
                           image_width * bgra_image::bytes_per_pixel);
    }
    // A probe fills every frame once more in a child: for an old library on
    // polygon 3 that is minutes, which a user at a terminal is told about.
    if (!options.quiet && isatty(STDERR_FILENO))
        for (int32_t f = 0; f < options.filler_count; ++f)
            if (options.fillers[f]->probe_first)
                std::fprintf(stderr,
                             "%s: trying every fill of the %s in a child process first\n",
                             program, options.fillers[f]->name);
    decide_filler_status(options, options.accuracy ? &run.exact : nullptr, run.status);

    progress_bar progress(stderr, !options.quiet && isatty(STDERR_FILENO));
    const int32_t runs_per_slot = options.iteration_limit + 1;
    int64_t total_runs = 0, runs_done = 0;
    for (int32_t r = 0; r < options.rounds; ++r) {
        // Wiring happens between rounds, outside every timed region.
        report_round round;
        round.wire(run.image, options, r);
        if (!round.suite) return fail_memory();
        benchmark_suite& suite = *round.suite;
        suite.iteration_limit = options.iteration_limit;
        const int32_t slots = suite.slot_count();
        if (r == 0) {
            if (!run.recorder.reserve(slots, runs_per_slot) ||
                !run.rounds.reserve(suite.filler_count, suite.test_count, options.rounds,
                                    runs_per_slot))
                return fail_memory();
            total_runs = int64_t(slots) * runs_per_slot * options.rounds;
        }
        run.recorder.clear();
        suite.observer = &run.recorder;

        while (!suite.finished()) {
            int32_t next = -1;
            if (const char* why = round.prepare_step(options, run.status, next))
                return fail_fill(suite.slot_filler_name(next), suite.slot_test_name(next),
                                 why);
            const int64_t runs_before = run.recorder.total_runs();
            run_benchmark_step(run.image, round.suite, round.suite_target());
            const int32_t s = run.recorder.last_slot();
            const bool ran = run.recorder.total_runs() != runs_before;
            // Right after the timed region: the filler's own record and its
            // library's error state.
            if (ran)
                if (const char* why = round.fill_error(s / suite.test_count))
                    return fail_fill(suite.slot_filler_name(s), suite.slot_test_name(s),
                                     why);
            if (r == 0 && ran)
                if (const int status = look_at_frame(run, options, suite, s))
                    return status;
            char label[200];
            const char* test = s >= 0 ? suite.slot_test_name(s) : "";
            if (options.rounds > 1)
                std::snprintf(label, sizeof label, "round %d/%d %s", int(r + 1),
                              int(options.rounds), test ? test : "");
            else
                std::snprintf(label, sizeof label, "%s", test ? test : "");
            progress.update(runs_done + run.recorder.total_runs(), total_runs, label);
        }
        runs_done += run.recorder.total_runs();
        run.rounds.take_round(r, suite, run.recorder);
    }
    progress.finish();

    run.results = new (std::nothrow) benchmark_result[size_t(keys)];
    if (!run.results) return fail_memory();
    run.rounds.summarize(run.results, options.clock == report_clock::cpu);
    for (int32_t k = 0; k < keys; ++k) {
        if (run.accuracy) run.results[k].accuracy = run.accuracy[k];
        if (run.status[k].state != key_state::ok)
            run.results[k].note = run.status[k].reason;
    }
    const result_layout layout = run.rounds.layout();
    const int32_t reference = reference_filler_index(options);

    if (!options.quiet) {
        print_overlay_lines(stdout, layout, run.rounds.overlay_elapsed_us(),
                            run.rounds.overlay_run_counts(), run.results);
        std::fputc('\n', stdout);
        if (options.clock == report_clock::cpu)
            std::fputs("times below are thread CPU time\n", stdout);
        print_statistics_table(stdout, run.results, keys);
        if (layout.filler_count > 1) {
            std::fputc('\n', stdout);
            print_comparison_table(stdout, layout, run.results, reference);
        }
        if (options.rounds > 1) {
            std::fputc('\n', stdout);
            print_interval_table(stdout, layout, run.results, reference, options.rounds);
        }
        if (options.accuracy) {
            std::fputc('\n', stdout);
            print_accuracy_table(stdout, run.results, keys);
        }
        std::fflush(stdout);
    }
    if (options.json_path) {
        host_context context;
        read_host_context(context, argv[0]);
        write_benchmark_json(json.stream(), context, run.results, keys);
        if (!json.commit()) return fail_write("JSON file", options.json_path);
    }
    if (options.chart_path && !write_chart(chart, layout, run.results, false))
        return errno == ENOMEM ? fail_memory() : fail_write("chart", options.chart_path);
    if (options.chart_path && options.accuracy &&
        !write_chart(accuracy_chart, layout, run.results, true))
        return errno == ENOMEM ? fail_memory() : fail_write("chart", accuracy_chart_name);
    return 0;
}
