// Writes results in the JSON layout of Google Benchmark 1.7, so that its
// compare.py and other tooling read them: a "context" object, then per
// filler and test one "iteration" entry per round (repetition_index the
// round, iterations its timed runs, real_time and cpu_time the round's mean
// time of one run) followed by "aggregate" entries over every run of every
// round: mean, median, stddev, cv (stddev / mean, unit "percentage"), min
// and max. compare.py pairs entries by name, so the rounds' entries feed its
// U test and each aggregate is compared with its namesake. With an accuracy
// pass the round entries also carry its four figures as user counters;
// with --instructions the key's "instructions" per fill (one count, the
// same in every round), with --counters the round's event counters per fill
// that were counted and "switched_fills".
//
// Units: every time in milliseconds (time_unit "ms"); real_time is wall
// time, cpu_time the thread CPU time, each statistic computed on its own.
#ifndef APP_REPORT_BENCHMARK_JSON_H
#define APP_REPORT_BENCHMARK_JSON_H

#include <cstdint>
#include <cstdio>

#include "app/report/benchmark_result.h"
#include "app/report/host_context.h"
#include "app/test_list.h"

// Writes the whole document; errors show in ferror(out). With tests, the
// context carries "svg_files": per drawing among them its name, file and
// what the load counted (shapes, vertices, strokes, what was drawn
// differently or skipped, by kind) and load_ms.
void write_benchmark_json(FILE* out, const host_context& context,
                          const benchmark_result* results, int32_t count,
                          const test_list* tests = nullptr);

// text as a JSON string literal, quotes included: '"', '\\' and control
// characters escaped, other bytes (UTF-8) as they are.
void write_json_string(FILE* out, const char* text);

#endif
