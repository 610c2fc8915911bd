// Reading what the report wrote, for its tests.
#ifndef TESTS_SUPPORT_REPORT_TEST_FILES_H
#define TESTS_SUPPORT_REPORT_TEST_FILES_H

#include <cstdio>
#include <string>
#include <vector>

// The whole file, byte for byte; empty when it cannot be read.
inline std::string read_file(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    for (int c; f && (c = std::fgetc(f)) != EOF;) text += char(c);
    if (f) std::fclose(f);
    return text;
}

// The stream's lines without their newlines, read to its end; a last line
// without a newline is left out, so a cut-off write shows as a missing line.
inline std::vector<std::string> read_lines(FILE* f)
{
    std::vector<std::string> lines;
    std::string line;
    for (int c; f && (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += char(c);
        }
    }
    return lines;
}

inline std::vector<std::string> read_lines(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<std::string> lines = read_lines(f);
    if (f) std::fclose(f);
    return lines;
}

#endif
