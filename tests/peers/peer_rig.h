// Test rig for the peer fillers: a guarded BGRA image, every filler wired
// over it through a filler_lineup, coverage maps and their comparison, and
// the first timed run of every polygon test through the real suite.
#ifndef TESTS_PEERS_PEER_RIG_H
#define TESTS_PEERS_PEER_RIG_H

#include <cstdint>
#include <string>
#include <vector>

#include "fillers/multi/filler_lineup.h"
#include "harness/geometry.h"

// A width x height BGRA image, opaque white, inside one block with guard
// bytes before, after and at the end of every row (stride wider than a row).
class guarded_bgra_image
{
public:
    static constexpr uint8_t guard = 0x5a;
    static constexpr int margin = 64;  // [bytes] before and after the image
    static constexpr int row_pad = 16; // [bytes] after each row; keeps 4-byte rows

    guarded_bgra_image(int w, int h);
    void clear();
    uint8_t* pixels() { return &bytes[margin]; }
    const uint8_t* pixel(int x, int y) const { return &bytes[margin + y * stride + x * 4]; }
    // Coverage of black over white, 0..255, per pixel, row by row.
    std::vector<uint8_t> coverage() const;
    // Offset of the first guard byte that changed, or -1.
    long changed_guard() const;

    const int width, height, stride;

private:
    std::vector<uint8_t> bytes;
};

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

// Every filler over one guarded image, in filler_kind order (AGG first).
class peer_rig
{
public:
    peer_rig(int w = 640, int h = 480);
    ~peer_rig();

    bool ready() const { return fillers != nullptr; }
    int32_t count() const { return filler_kind_count; }
    const char* name(int32_t i) const { return names[i]; }

    // Clears the image, builds the shape for every filler, fills it once with
    // filler i and flushes; returns the coverage.
    std::vector<uint8_t> draw(int32_t i, const polygon_f& polygon, fill_rule rule,
                              const matrix_f& matrix, argb_color color = 0xff000000u);

    guarded_bgra_image image;
    filler_lineup* lineup = nullptr;
    filler** fillers = nullptr;
    char** names = nullptr;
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
