#include "app/report/progress_bar.h"

namespace {
// Cells of the bar itself; with the label the line stays within 80 columns.
constexpr int bar_cells = 30;
} // namespace

void progress_bar::update(int64_t done, int64_t total, const char* label)
{
    if (!enabled || total <= 0) return;
    if (done > total) done = total;
    const int percent = int(done * 100 / total);
    if (percent == shown_percent) return;
    shown_percent = percent;
    const int filled = int(done * bar_cells / total);
    char bar[bar_cells + 1];
    for (int i = 0; i < bar_cells; ++i) bar[i] = i < filled ? '#' : '.';
    bar[bar_cells] = '\0';
    // "\033[K" erases what a longer previous label left on the line.
    std::fprintf(out, "\r[%s] %3d%% %.36s\033[K", bar, percent, label ? label : "");
    std::fflush(out);
}

void progress_bar::finish()
{
    if (!enabled || shown_percent < 0) return;
    std::fputs("\r\033[K", out);
    std::fflush(out);
    shown_percent = -1;
}
