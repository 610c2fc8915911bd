// A one-line progress bar redrawn in place with carriage returns.
//
// Drawn only when enabled (the report enables it when standard error is a
// terminal and --quiet is not given), and only when the shown percentage
// changes, so a run writes about a hundred short lines whatever its length:
// terminal output between timed runs stays negligible.
#ifndef APP_REPORT_PROGRESS_BAR_H
#define APP_REPORT_PROGRESS_BAR_H

#include <cstdint>
#include <cstdio>

class progress_bar
{
public:
    progress_bar(FILE* out, bool enabled) : out(out), enabled(enabled) {}

    // done of total units, with a label (e.g. the running test) after the bar.
    void update(int64_t done, int64_t total, const char* label);

    // Erases the bar, leaving the cursor at the start of an empty line.
    void finish();

private:
    FILE* out;
    bool enabled;
    int shown_percent = -1;
};

#endif
