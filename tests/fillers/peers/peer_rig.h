// Test rig for the fillers of the filler table: every filler wired over one
// guarded BGRA image through a filler_lineup, each image measured against
// the exact coverage as the report's accuracy pass measures it, and the
// first timed run of every polygon test through the real suite.
#ifndef TESTS_PEERS_PEER_RIG_H
#define TESTS_PEERS_PEER_RIG_H

#include <cstdint>
#include <string>
#include <vector>

#include "app/report/accuracy_pass.h"
#include "fillers/multi/filler_lineup.h"
#include "guarded_bgra_image.h"
#include "harness/geometry.h"
#include "harness/owned_names.h"

// The rule a rule byte names: 1 non-zero, any other value even-odd.
inline fill_rule rule_named_by(fill_rule rule)
{
    return rule == rule_non_zero ? rule_non_zero : rule_even_odd;
}

// Every filler of the filler table over one guarded image, in table order
// (AGG first).
class peer_rig
{
public:
    peer_rig(int w = benchmark_image_width, int h = benchmark_image_height);
    ~peer_rig();

    bool ready() const { return fillers != nullptr; }
    int32_t count() const { return filler_count; }
    const char* name(int32_t i) const { return names[i]; }
    const char* key(int32_t i) const { return lineup->descriptor(i).key; }
    // Whether filler i draws under rule byte rule (1 non-zero, any other
    // even-odd), as its descriptor says.
    bool draws(int32_t i, fill_rule rule) const
    {
        return (lineup->descriptor(i).rules & rule_bit(rule_named_by(rule))) != 0;
    }

    // Clears the image, builds the shape for every filler, fills it once with
    // filler i and flushes; returns the coverage.
    std::vector<uint8_t> draw(int32_t i, const polygon_f& polygon, fill_rule rule,
                              const matrix_f& matrix, argb_color color = 0xff000000u);

    // draw, then the image's errors against the exact coverage of the same
    // polygon, rule and matrix, as the report's accuracy pass measures them.
    accuracy_figures measure(int32_t i, const polygon_f& polygon, fill_rule rule,
                             const matrix_f& matrix);

    guarded_bgra_image image;
    filler_lineup* lineup = nullptr;
    owned_filler_array fillers;
    owned_name_array names;
    int32_t filler_count = 0;
};

// The exact coverage [square pixels] of polygon under rule and matrix over a
// width x height image, row by row; empty when memory ran out.
std::vector<double> exact_coverage_of(const polygon_f& polygon, fill_rule rule,
                                      const matrix_f& matrix, int width, int height);

// One filler's first run of one polygon test, against the exact frame.
struct first_run_accuracy
{
    std::string key; // the filler's key in the table
    std::string test;
    accuracy_figures figures;
    bool drawn; // the filler draws the test's rule (else it drew nothing)
};

// Builds the six polygon tests for every filler through the real suite
// (scale 2, as the programs set it) and measures the image of each slot's
// first run (matrix (1, 0, 0, 1, 5, 5)) against the exact frame. Empty when
// wiring failed.
std::vector<first_run_accuracy> first_run_accuracies();

#endif
