// guarded_bgra_image: a BGRA image for filler tests, fenced by guard bytes.
//
// A width x height image, cleared to opaque white, inside one block that also
// holds guard bytes before the first row, after the last row and at the end
// of every row (the stride is wider than a row). Any write outside the image
// changes a guard byte.
//
// The loops over every byte live in guarded_bgra_image.cpp, which builds
// optimised while the tests around it do not: whole-image checks after every
// fill were most of the peer tests' time.
#ifndef TESTS_SUPPORT_GUARDED_BGRA_IMAGE_H
#define TESTS_SUPPORT_GUARDED_BGRA_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "harness/filler_kit.h"

class guarded_bgra_image
{
public:
    static constexpr uint8_t guard = 0xa5;
    static constexpr int margin = 64;  // [bytes] before and after the image
    static constexpr int row_pad = 12; // [bytes] after each row; keeps 4-byte rows

    guarded_bgra_image(int w, int h)
        : width(w), height(h), stride(w * 4 + row_pad),
          bytes(size_t(margin) * 2 + size_t(stride) * size_t(h), guard)
    {
        clear();
    }

    // Every pixel opaque white; the guards stay.
    void clear();

    uint8_t* pixels() { return &bytes[margin]; }
    bgra_image view() { return {pixels(), width, height, stride}; }
    const uint8_t* pixel(int x, int y) const { return &bytes[offset(x, y)]; }

    // Coverage of black drawn over white, 0..255, read from the blue byte.
    int coverage(int x, int y) const { return 255 - pixel(x, y)[0]; }

    // Every pixel's coverage, row by row.
    std::vector<uint8_t> coverage_map() const;

    // Sum of coverage / 255: the covered area in square pixels.
    double area() const;

    bool blank() const { return area() == 0.0; }

    // Index of the first guard byte that changed, or -1.
    long changed_guard() const;

    // The image's bytes without the guards, row by row.
    std::vector<uint8_t> copy_pixels() const;

    const int width, height, stride;
    std::vector<uint8_t> bytes;

private:
    size_t offset(int x, int y) const
    {
        return size_t(margin) + size_t(y) * size_t(stride) + size_t(x) * 4;
    }
};

#endif
