// Prints, for the first timed run of every polygon test, how each filler's
// image differs from the AGG filler's: mean absolute coverage difference
// per pixel (in 1/255), pixels differing by more than 16/255, and the ratio
// of covered areas; then, over the pixels AGG covers partly, the mean signed
// difference, which shows a bias in a filler's coverage (a filler that
// truncates its coverage loses about half a level on each such pixel).
// Exit status 1 when the fillers could not be wired.
#include <cstdio>
#include <map>
#include <string>

#include "peer_rig.h"

int main()
{
    const std::vector<first_run_image> images = first_run_images();
    if (images.empty()) {
        std::fprintf(stderr, "peer_compare: wiring the fillers failed\n");
        return 1;
    }
    std::map<std::string, const first_run_image*> reference;
    for (const first_run_image& i : images)
        if (i.filler == "AGG filler") reference[i.test] = &i;

    std::printf("%-24s %-16s %10s %9s %8s %9s %9s %10s\n", "test", "filler",
                "area px", "mean |d|", "px > 16", "area/AGG", "edge px",
                "edge bias");
    for (const first_run_image& i : images) {
        const first_run_image& agg = *reference[i.test];
        const coverage_difference d = compare_coverage(i.coverage, agg.coverage);
        long edge = 0;
        double bias = 0;
        for (size_t k = 0; k < agg.coverage.size(); ++k) {
            if (agg.coverage[k] == 0 || agg.coverage[k] == 255) continue;
            ++edge;
            bias += int(i.coverage[k]) - int(agg.coverage[k]);
        }
        std::printf("%-24s %-16s %10.1f %9.4f %8ld %9.5f %9ld %+10.3f\n",
                    i.test.c_str(), i.filler.c_str(), covered_area(i.coverage),
                    d.mean_abs, d.over_16, d.area_ratio, edge,
                    edge ? bias / double(edge) : 0.0);
    }
    return 0;
}
