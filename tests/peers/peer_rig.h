// Test rig for the fillers of the filler table: every filler wired over one
// guarded BGRA image through a filler_lineup, coverage maps and their comparison, and
// the first timed run of every polygon test through the real suite.
#ifndef TESTS_PEERS_PEER_RIG_H
#define TESTS_PEERS_PEER_RIG_H

#include <cstdint>
#include <string>
#include <vector>

#include "fillers/multi/filler_lineup.h"
#include "guarded_bgra_image.h"
#include "harness/geometry.h"

// Sum of coverage / 255: covered area in square pixels.
double covered_area(const std::vector<uint8_t>& coverage);

struct coverage_difference
{
    double mean_abs;   // mean |a - b| per pixel, in 1/255
    long over_16;      // pixels where |a - b| > 16
    double area_ratio; // area(a) / area(b)
};
coverage_difference compare_coverage(const std::vector<uint8_t>& a,
                                     const std::vector<uint8_t>& b);

// Every filler of the filler table over one guarded image, in table order
// (AGG first).
class peer_rig
{
public:
    peer_rig(int w = 640, int h = 480);
    ~peer_rig();

    bool ready() const { return fillers != nullptr; }
    int32_t count() const { return filler_count; }
    const char* name(int32_t i) const { return names[i]; }

    // Clears the image, builds the shape for every filler, fills it once with
    // filler i and flushes; returns the coverage.
    std::vector<uint8_t> draw(int32_t i, const polygon_f& polygon, fill_rule rule,
                              const matrix_f& matrix, argb_color color = 0xff000000u);

    guarded_bgra_image image;
    filler_lineup* lineup = nullptr;
    filler** fillers = nullptr;
    char** names = nullptr;
    int32_t filler_count = 0;
};

// One filler's image of one polygon test after the suite's first run.
struct first_run_image
{
    std::string filler;
    std::string test;
    std::vector<uint8_t> coverage;
};

// Builds the six polygon tests for every filler through the real suite
// (scale 2, as the programs set it) and keeps the image of each slot's
// first run: matrix (1, 0, 0, 1, 5, 5). Empty when wiring failed.
std::vector<first_run_image> first_run_images();

#endif
