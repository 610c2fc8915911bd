// Instruction counts of the fills alone (--instructions): the report runs
// itself once more under valgrind's callgrind, which counts only inside the
// suite's marked fill (harness/instruction_region.h) and writes one profile
// per filler and test as soon as its last run is done; the report reads
// the totals from those files.
//
// Calling order, parent: count_instructions before the timed rounds, with
// the same command line. Child (the environment variable below is set):
// counting_child_iterations, then mark_key_counted after each key's last
// run; nothing is printed or written.
//
// Units: instructions executed in user mode per fill (callgrind's Ir),
// the mean over the runs of one filler and test.
#ifndef APP_REPORT_INSTRUCTION_COUNT_H
#define APP_REPORT_INSTRUCTION_COUNT_H

#include <cstdint>
#include <cstdio>

#include "app/report/benchmark_result.h"
#include "app/report/report_options.h"

// Runs per test under callgrind at most (a run there takes 50 to 100 times
// as long): iteration limit 10 keeps four fillers to a minute or two.
constexpr int32_t counted_iteration_limit = 10;

// Set in the child's environment to its iteration limit.
extern const char counting_child_variable[]; // "AGG_PERF_REPORT_CALLGRIND"

// The child's iteration limit, or -1 when this process is not the child.
int32_t counting_child_iterations();

// True when this process is the child: options then ask for one quiet
// round of the child's runs, without accuracy pass, counters, images or a
// second count; the caller opens no other output file.
bool become_counting_child(report_options& options);

// Tells callgrind to write the profile of key: its runs, counted since the
// previous key's.
void mark_key_counted(int32_t key, int32_t runs);

// From one callgrind output file: the key and runs its mark named and the
// instructions it counted. False for a file that no mark wrote (the
// profile at exit, a probe's child) or that does not read as callgrind's.
bool read_counted_profile(FILE* in, int32_t& key, int32_t& runs, int64_t& instructions);

// The iteration limit of the child for these options.
int32_t counted_iterations(const report_options& options);

// Runs argv again under callgrind with counted_iterations and puts the
// instructions per fill of key k into per_fill[k] (key_count keys; keys
// that did not run get -1). 0, or the exit status after saying what
// failed: valgrind not installed is a usage error (exit_usage).
int count_instructions(char** argv, const report_options& options, double* per_fill,
                       int32_t key_count);

// Per test, each filler's instructions per fill and ratio to the reference
// filler's; "-" where not counted.
void print_instruction_table(FILE* out, const result_layout& layout,
                             const benchmark_result* results, int32_t reference,
                             int32_t runs_per_test);

#endif
