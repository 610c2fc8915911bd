// What the page shows of each filler's drawing of each test: the last frame
// of the first round as PNG bytes, and the places where it departs most
// from the exact frame, each cut out of the drawn frame, the exact frame
// and the error image (draw_error_image); per test, the exact frame as PNG
// bytes.
//
// Calling order: reserve before the run; capture right after a slot's last
// run in the first round (between timed runs: encoding and searching cost
// milliseconds); read entry and exact_png once the run is over.
//
// Units: pixels of the frame, y down; errors in levels of 1/255, per pixel
// that of its worst channel.
#ifndef APP_REPORT_FRAME_GALLERY_H
#define APP_REPORT_FRAME_GALLERY_H

#include <cstdint>
#include <string>
#include <vector>

#include <agg_rendering_buffer.h>

#include "app/report/accuracy_pass.h"

// Side of a place cut out [pixels]: 16 pixels enlarged 8 times fill 128
// pixels, large enough to see each pixel, small enough for three per row.
constexpr int gallery_crop_size = 16;
constexpr int gallery_zoom = 8;
constexpr int gallery_places = 3; // places per filler and test

struct error_place
{
    int x = 0, y = 0;     // top-left corner of the square
    double error_sum = 0; // over its pixels [levels]
    double error_max = 0; // its worst pixel [levels]
};

// Up to count squares of size x size pixels, none overlapping another, with
// the largest summed error, the worst first (ties: the topmost, then the
// leftmost); squares without any error are left out. errors holds width x
// height magnitudes row-major. Returns how many were found.
int find_error_places(const float* errors, int width, int height, int size,
                      error_place* out, int count);

// One place of one frame: three size x size BGRA cut-outs, rows packed.
struct gallery_crop
{
    error_place place;
    unsigned char drawn[gallery_crop_size * gallery_crop_size * 4];
    unsigned char exact[gallery_crop_size * gallery_crop_size * 4];
    unsigned char error[gallery_crop_size * gallery_crop_size * 4];
};

struct gallery_entry
{
    bool captured = false;
    std::string png; // the whole drawn frame as a PNG file
    gallery_crop crops[gallery_places];
    int crop_count = 0; // 0 without the accuracy pass, or when it drew exactly
};

class frame_gallery
{
public:
    // Room for keys drawn frames and tests exact frames of width x height.
    // False when memory ran out.
    bool reserve(int32_t keys, int32_t tests, int width, int height);
    bool reserved() const { return !entries.empty(); }

    // image: what key's filler drew on test; exact.ink null without the
    // accuracy pass. False, with errno set, when memory ran out.
    bool capture(int32_t key, int32_t test, const agg::rendering_buffer& image,
                 const exact_frame& exact);

    // Null for a key never captured (left out, or failed).
    const gallery_entry* entry(int32_t key) const;
    // Empty without the accuracy pass.
    const std::string& exact_png(int32_t test) const;

private:
    std::vector<gallery_entry> entries;
    std::vector<std::string> exact_pngs;
    std::vector<float> errors;
    std::vector<unsigned char> exact_pixels, error_pixels;
    int width = 0, height = 0;
};

// A size x size BGRA cut-out (rows packed) enlarged zoom times by repeating
// each pixel, as a PNG file: no smoothing, whatever shows the file. False,
// with errno set, when memory ran out.
bool encode_enlarged_crop(const unsigned char* bgra, int size, int zoom,
                          std::string& png);

#endif
