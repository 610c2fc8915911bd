// Prints, for the first timed run of every polygon test, each filler's
// errors against the exact coverage (area error in per cent, mean and
// largest absolute error in levels of 1/255, pixels more than 16 levels
// off), one line per filler and test whose rule the filler draws, in the
// form of the rows of the bounds table in peer_data_set_test.cpp: the
// measurement that table is made from.
// Exit status 1 when the fillers could not be wired.
#include <cstdio>

#include "peer_rig.h"

int main()
{
    const std::vector<first_run_accuracy> runs = first_run_accuracies();
    if (runs.empty()) {
        std::fprintf(stderr, "peer_compare: wiring the fillers failed\n");
        return 1;
    }
    for (const first_run_accuracy& r : runs) {
        if (!r.drawn) continue;
        std::printf("    {\"%s\", \"%s\", %.4f, %.4f, %.1f, %lld},\n", r.key.c_str(),
                    r.test.c_str(), r.figures.area_error_pct, r.figures.mean_abs_error,
                    r.figures.max_abs_error, (long long)r.figures.pixels_off_16);
    }
    return 0;
}
