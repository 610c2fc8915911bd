#include <gtest/gtest.h>

#include "guarded_bgra_image.h"

// The guard check every filler test leans on: a write to any guard byte is
// found, at its index, and writes inside the image are not.

namespace {

TEST(guarded_bgra_image, finds_a_changed_guard_wherever_it_lies)
{
    const int w = 5, h = 3;
    const long row = 4 * w + guarded_bgra_image::row_pad;
    const long first_pixel = guarded_bgra_image::margin;
    const long after_image = first_pixel + row * h;
    const long guards[] = {
        0,                                            // first byte of the block
        first_pixel - 1,                              // just before the first pixel
        first_pixel + 4 * w,                          // first pad byte of row 0
        first_pixel + row - 1,                        // last pad byte of row 0
        first_pixel + row + 4 * w,                    // row 1's pad
        after_image,                                  // the margin after the last row
        after_image + guarded_bgra_image::margin - 1, // last byte of the block
    };
    for (long at : guards) {
        SCOPED_TRACE(at);
        guarded_bgra_image image(w, h);
        EXPECT_EQ(image.changed_guard(), -1);
        image.bytes[size_t(at)] ^= 1;
        EXPECT_EQ(image.changed_guard(), at);
    }

    guarded_bgra_image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 4 * w; ++x) image.pixels()[y * row + x] = 0;
    EXPECT_EQ(image.changed_guard(), -1);
    EXPECT_DOUBLE_EQ(image.area(), double(w * h));
    image.clear();
    EXPECT_TRUE(image.blank());
}

} // namespace
