// The --markdown file: the run's conditions in one line, then the
// comparison table and the accuracy table (or a line saying the accuracy
// pass was skipped) as GitHub Markdown, for pasting into an issue.
#ifndef APP_REPORT_MARKDOWN_REPORT_H
#define APP_REPORT_MARKDOWN_REPORT_H

#include <cstdio>
#include <string>

#include "app/report/result_tables.h"
#include "app/report/run_conditions.h"

// text with every character Markdown could read as markup escaped by a
// backslash, and line breaks as blanks, so that it stays one table cell or
// one line of plain text.
std::string markdown_escape(const std::string& text);

// The table as a caption line, a blank line and a pipe table, numeric
// columns aligned right.
void write_markdown_table(FILE* out, const result_table& table);

// accuracy null: the pass was skipped, and the file says so.
void write_markdown_report(FILE* out, const run_conditions& conditions,
                           const result_table& comparison, const result_table* accuracy);

#endif
