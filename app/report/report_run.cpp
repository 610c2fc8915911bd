#include "app/report/report_run.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include <unistd.h>

#include "app/benchmark_step.h"
#include "app/report/instruction_count.h"
#include "app/report/png_image_writer.h"
#include "app/report/progress_bar.h"
#include "app/report/report_failure.h"
#include "app/report/report_round.h"
#include "polygons/polygon_test_set.h"

namespace {

const int image_width = benchmark_image_width;
const int image_height = benchmark_image_height;

// The progress bar and its figures across rounds.
struct report_progress
{
    progress_bar bar;
    int64_t total_runs = 0; // known once the first round is wired
    int64_t runs_done = 0;  // in the rounds already finished

    explicit report_progress(bool shown) : bar(stderr, shown) {}
};

// A new width x height BGRA image attached to image; false when memory ran
// out.
bool allocate_image(unsigned char*& pixels, agg::rendering_buffer& image)
{
    pixels = new (std::nothrow) unsigned char[image_width * image_height *
                                              bgra_image::bytes_per_pixel];
    if (!pixels) return false;
    image.attach(pixels, image_width, image_height,
                 image_width * bgra_image::bytes_per_pixel);
    return true;
}

// Before anything is timed: the image, the exact frames, and which tests
// each filler sits out (comparing a frame with the exact one happens
// between runs).
int prepare_run(const report_options& options, report_run& run)
{
    if (!allocate_image(run.pixels, run.image)) return fail_memory();
    const int32_t keys = report_key_count(options, run.tests);
    run.status = new (std::nothrow) key_status[size_t(keys)];
    if (!run.status) return fail_memory();
    if (options.accuracy) {
        run.accuracy = new (std::nothrow) accuracy_figures[size_t(keys)];
        if (!run.accuracy ||
            !run.exact.compute(run.tests.definitions(), run.tests.count(),
                               options.iteration_limit, image_width, image_height))
            return fail_memory();
        // Drawings of thousands of shapes make this pass take a while: say
        // how long, beside the drawings' load times.
        if (!options.quiet && !run.tests.is_polygon_set())
            std::fprintf(stderr, "%s: exact frames of %d tests computed in %.1f ms\n",
                         report_program, int(run.tests.count()), run.exact.compute_ms());
    }
    if (options.accuracy && options.png_dir &&
        !allocate_image(run.scratch_pixels, run.scratch))
        return fail_memory();
    if (options.html_path &&
        !run.gallery.reserve(keys, run.tests.count(), image_width, image_height))
        return fail_memory();
    // A probe fills every frame once more in a child: for an old library on
    // polygon 3 that is minutes, which a user at a terminal is told about.
    if (!options.quiet && isatty(STDERR_FILENO))
        for (int32_t f = 0; f < options.filler_count; ++f)
            if (options.fillers[f]->probe_first)
                std::fprintf(stderr,
                             "%s: trying every fill of the %s in a child process first\n",
                             report_program, options.fillers[f]->name);
    decide_filler_status(options, run.tests.definitions(), run.tests.count(),
                         options.accuracy ? &run.exact : nullptr, run.status);
    return 0;
}

// write_png_named into dir: 0, or the exit status after saying what could
// not be written.
int write_frame_png(const char* dir, int32_t key, const char* filler_key,
                    const char* test_name, const char* which,
                    const agg::rendering_buffer& image)
{
    char path[4096];
    if (write_png_named(dir, key, filler_key, test_name, which, image, path, sizeof path))
        return 0;
    return path[0] ? fail_write("image", path) : fail_write("image into", dir);
}

// After a slot's first or last run in the first round: the frame's errors
// against the exact frame, and with --png the frame, its error image and,
// with the first filler given, the exact frame itself, the files numbered
// by key. 0, or the exit status of a failed write.
int look_at_frame(report_run& run, const report_options& options,
                  const benchmark_suite& suite, int32_t slot, int32_t key)
{
    const int32_t n = suite.slot_run_count(slot);
    const bool first = n == 1, last = n == suite.iteration_limit + 1;
    const char* test_name = suite.slot_test_name(slot);
    if ((!first && !last) || !test_name) return 0;
    const int32_t test = key % suite.test_count;
    const char* filler_key = options.fillers[key / suite.test_count]->key;
    if (run.status[key].state != key_state::ok) return 0; // left out: nothing was drawn
    const exact_frame exact = run.exact.frame(test, !first);
    if (exact.ink) merge_worse(run.accuracy[key], measure_frame(run.image, exact));
    if (last && run.gallery.reserved() && !run.gallery.capture(key, test, run.image, exact))
        return fail_memory();
    if (!options.png_dir) return 0;
    const char* which = first ? "first" : "last";
    int status =
        write_frame_png(options.png_dir, key, filler_key, test_name, which, run.image);
    if (status != 0 || !exact.ink) return status;
    char which_error[16];
    std::snprintf(which_error, sizeof which_error, "%s-error", which);
    draw_error_image(run.image, exact, run.scratch);
    status = write_frame_png(options.png_dir, key, filler_key, test_name, which_error,
                             run.scratch);
    if (status != 0 || key >= suite.test_count) return status;
    draw_exact_image(exact, run.scratch);
    return write_frame_png(options.png_dir, -1, "exact", test_name, which, run.scratch);
}

// One step of the round's suite (at most one timed run) and the checks
// around it, then the progress bar.
int run_step(const report_options& options, report_run& run, report_round& round,
             report_progress& progress)
{
    benchmark_suite& suite = *round.suite;
    int32_t next = -1;
    if (const char* why = round.prepare_step(run.status, next))
        return fail_fill(suite.slot_filler_name(next), suite.slot_test_name(next), why);
    const int64_t runs_before = run.recorder.total_runs();
    run_benchmark_step(run.image, round.suite, round.suite_target());
    const int32_t s = run.recorder.last_slot();
    const bool ran = run.recorder.total_runs() != runs_before;
    // Right after the timed region: the filler's own record and its
    // library's error state.
    if (ran)
        if (const char* why = round.fill_error(s / suite.test_count))
            return fail_fill(suite.slot_filler_name(s), suite.slot_test_name(s), why);
    if (ran && run.marks_keys && suite.slot_run_count(s) == suite.iteration_limit + 1)
        mark_key_counted(round.key_of(s), suite.slot_run_count(s));
    if (round.round == 0 && ran)
        if (const int status = look_at_frame(run, options, suite, s, round.key_of(s)))
            return status;
    char label[200];
    const char* test = s >= 0 ? suite.slot_test_name(s) : "";
    if (options.rounds > 1)
        std::snprintf(label, sizeof label, "round %d/%d %s", int(round.round + 1),
                      int(options.rounds), test ? test : "");
    else
        std::snprintf(label, sizeof label, "%s", test ? test : "");
    progress.bar.update(progress.runs_done + run.recorder.total_runs(),
                        progress.total_runs, label);
    return 0;
}

// Round r, wired afresh (between rounds, outside every timed region) and
// stepped until it has finished; its runs go to run.rounds.
int run_round(const report_options& options, report_run& run, int32_t r,
              report_progress& progress)
{
    report_round round;
    round.wire(run.image, options, run.tests, r);
    if (!round.suite) return fail_memory();
    benchmark_suite& suite = *round.suite;
    suite.iteration_limit = options.iteration_limit;
    if (r == 0) {
        const int32_t runs_per_slot = options.iteration_limit + 1;
        if (!run.recorder.reserve(suite.slot_count(), runs_per_slot) ||
            !run.rounds.reserve(suite.filler_count, suite.test_count, options.rounds,
                                runs_per_slot) ||
            (options.counters && !run.counters.reserve(suite.slot_count(),
                                                       suite.slot_count(), options.rounds)))
            return fail_memory();
        progress.total_runs =
            int64_t(suite.slot_count()) * runs_per_slot * options.rounds;
    }
    run.recorder.clear();
    suite.observer = &run.recorder;
    if (options.counters) {
        run.counters.clear_slots();
        suite.probe = &run.counters;
    }
    while (!suite.finished())
        if (const int status = run_step(options, run, round, progress)) return status;
    progress.runs_done += run.recorder.total_runs();
    run.rounds.take_round(r, suite, run.recorder);
    if (options.counters) run.counters.take_round(r, round);
    return 0;
}

// One result per key from every round, on the clock options ask for, with
// the accuracy figures and why a filler sat a test out.
int summarize_run(const report_options& options, report_run& run)
{
    const int32_t keys = report_key_count(options, run.tests);
    run.results = new (std::nothrow) benchmark_result[size_t(keys)];
    if (!run.results) return fail_memory();
    run.rounds.summarize(run.results, options.clock == report_clock::cpu);
    for (int32_t k = 0; k < keys; ++k) {
        if (run.accuracy) run.results[k].accuracy = run.accuracy[k];
        if (run.instructions) run.results[k].instructions = run.instructions[k];
        if (options.counters) run.results[k].counters = run.counters.round_figures(k);
        run.results[k].shapes_per_run = run.tests.shapes_per_run(k % run.tests.count());
        if (run.status[k].state != key_state::ok)
            run.results[k].note = run.status[k].reason;
    }
    return 0;
}

} // namespace

int32_t report_key_count(const report_options& options, const test_list& tests)
{
    return options.filler_count * tests.count();
}

report_run::~report_run()
{
    delete[] scratch_pixels;
    delete[] status;
    delete[] accuracy;
    delete[] results;
    delete[] pixels;
    delete[] instructions;
}

int run_report(const report_options& options, report_run& run)
{
    if (const int status = prepare_run(options, run)) return status;
    if (options.counters) run.counters.open();
    report_progress progress(!options.quiet && isatty(STDERR_FILENO));
    for (int32_t r = 0; r < options.rounds; ++r)
        if (const int status = run_round(options, run, r, progress)) return status;
    progress.bar.finish();
    return summarize_run(options, run);
}

int count_report_instructions(char** argv, const report_options& options, report_run& run)
{
    const int32_t keys = report_key_count(options, run.tests);
    run.instructions = new (std::nothrow) double[size_t(keys)];
    if (!run.instructions) return fail_memory();
    return count_instructions(argv, options, run.instructions, keys);
}
