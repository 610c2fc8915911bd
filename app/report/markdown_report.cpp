/*
 * Writes the conditions line and the tables as Markdown straight to the stream. Captions, headers,
 * cells and the conditions all pass through markdown_escape, so the pipes that divide a table come
 * from write_markdown_table alone.
 */
#include "app/report/markdown_report.h"

#include <cstring>

std::string markdown_escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            out += ' ';
            continue;
        }
        // The backslash goes before the character: a_b|c becomes a\_b\|c, which stays within one
        // cell.
        if (std::strchr("\\`*_[]<>|#!~&", c)) out += '\\';
        out += c;
    }
    return out;
}

void write_markdown_table(FILE* out, const result_table& table)
{
    std::fprintf(out, "%s\n\n|", markdown_escape(table.caption).c_str());
    for (const std::string& h : table.header)
        std::fprintf(out, " %s |", markdown_escape(h).c_str());
    std::fputs("\n|", out);
    // This row must have as many cells as the header for the lines to count as a table. The colon
    // after the dashes aligns a column right, and numeric needs an entry per header.
    for (size_t c = 0; c < table.header.size(); ++c)
        std::fputs(table.numeric[c] ? " ---: |" : " --- |", out);
    std::fputc('\n', out);
    for (const std::vector<std::string>& row : table.rows) {
        std::fputc('|', out);
        for (const std::string& cell : row)
            std::fprintf(out, " %s |", markdown_escape(cell).c_str());
        std::fputc('\n', out);
    }
}

void write_markdown_report(FILE* out, const run_conditions& conditions,
                           const result_table& comparison, const result_table* accuracy)
{
    std::fprintf(out, "Run: %s\n\n",
                 markdown_escape(conditions_line(conditions)).c_str());
    write_markdown_table(out, comparison);
    std::fputc('\n', out);
    if (accuracy)
        write_markdown_table(out, *accuracy);
    else
        std::fputs("Accuracy not measured: the run skipped the accuracy pass "
                   "(--no-accuracy).\n",
                   out);
}
