// agg_perf_report: the benchmark without a window. Loads the drawings asked
// for as tests after the six polygon tests, then wires the same filler,
// test set and suite as the window program over a 640 x 480 BGRA image in
// memory (or, with --fillers, several fillers in one suite), steps it as
// frames do until it has finished, once per round (--rounds), and prints
// the overlay's lines and per-run statistics, with several fillers a
// comparison table and with several rounds a table of intervals;
// optionally writes JSON, PNGs, a bar chart, a page and a Markdown
// summary, counts instructions by running itself under callgrind first,
// and reads event counters. Links no windowing library, so it runs with no
// display at all.
#include <cstdio>

#include "app/report/instruction_count.h"
#include "app/report/report_options.h"
#include "app/report/report_outputs.h"
#include "app/report/report_pages.h"
#include "app/report/report_run.h"
#include "app/report/report_tests.h"
#include "app/report/report_text.h"

int main(int argc, char** argv)
{
    report_options options;
    int status = 0;
    if (!accept_command_line(argc, argv, options, status)) return status;

    // Under callgrind for a parent's --instructions: the fills and a
    // profile per key, nothing else.
    report_run run;
    run.marks_keys = become_counting_child(options);

    // Drawings are loaded, and the files made, before anything runs: a bad
    // drawing or path costs no waiting and leaves no file.
    if ((status = load_report_tests(options, run.tests, options.quiet ? nullptr : stderr)) != 0)
        return status;
    if (run.marks_keys) return run_report(options, run);

    report_outputs outputs;
    if ((status = outputs.open(options, &run.tests)) != 0) return status;
    report_pages pages;
    if ((status = pages.open(options)) != 0) return status;
    if (options.instructions && (status = count_report_instructions(argv, options, run)) != 0)
        return status;

    if ((status = run_report(options, run)) != 0) return status;

    if (!options.quiet) print_report(stdout, options, run.rounds, run.results);
    if ((status = outputs.write(options, run.tests, run.rounds, run.results, argv[0])) != 0)
        return status;
    return pages.write(options, run, argc, argv);
}
