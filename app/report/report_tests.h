// The report's tests: the six polygon tests, then one per drawing of every
// SVG source in the order given, then the shape and text sets' batches
// (only with --tests), kept where --tests finds a match in the name. Drawings are loaded here, before any output file is made and
// before anything runs.
#ifndef APP_REPORT_REPORT_TESTS_H
#define APP_REPORT_REPORT_TESTS_H

#include <cstdio>

#include "app/report/report_options.h"
#include "app/test_list.h"

// Fills tests. Tells one line per drawing loaded on progress (null: none):
// its describe_scene line and its load time. 0, or the exit status after
// saying on standard error what failed: a drawing that does not load
// (the loader's message, naming the file), a folder without drawings, the
// clip-art package or the text set's font package missing, a pattern that
// matches no test (with the names it could have matched), or no memory.
int load_report_tests(const report_options& options, test_list& tests, FILE* progress);

#endif
