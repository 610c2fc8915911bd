// The report's comparison and accuracy tables as rows of text cells, for
// the page and the Markdown file to lay out each in its own way (the text
// on standard output keeps its fixed-width tables in report_text).
//
// Results are keyed as result_layout says (filler-major, fillers in the
// order given).
#ifndef APP_REPORT_RESULT_TABLES_H
#define APP_REPORT_RESULT_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "app/report/benchmark_result.h"

struct result_table
{
    std::string caption;             // one sentence: what the cells are, in what unit
    std::vector<std::string> header; // one per column
    std::vector<bool> numeric;       // per column: right-aligned
    std::vector<std::vector<std::string>> rows; // header.size() cells each
    // Per row: the run's interval is too wide ("noisy"); the comparison's
    // last column says so too.
    std::vector<bool> noisy;
};

// Per test and filler: the median of one run in ms, with several rounds its
// interval, with several fillers its ratio to filler index reference, with
// several rounds and fillers the ratio's interval; with several rounds a
// last column "noisy" marks intervals wider than noisy_half_width allows.
// A result with a note shows the note in the median's cell.
result_table comparison_table(const result_layout& layout,
                              const benchmark_result* results, int32_t reference,
                              int32_t rounds);

// Per filler and test, against exact coverage, the worse of the first and
// last frame: area error (signed, %), mean and largest absolute error
// [levels of 1/255], pixels more than 16 levels off.
result_table accuracy_table(const result_layout& layout, const benchmark_result* results);

#endif
