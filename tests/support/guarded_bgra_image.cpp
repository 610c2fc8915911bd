/*
 * Whitens an image's pixels, measures what was then drawn as the drop of each pixel's first byte
 * from 255, and looks for writes that strayed into the guard bytes around the rows. Call clear()
 * before drawing, since both coverage readings take 255 as untouched.
 */
#include "guarded_bgra_image.h"

#include <cstring>

void guarded_bgra_image::clear()
{
    // Row by row, because one fill across the whole buffer would overwrite the guard bytes between
    // rows.
    for (int y = 0; y < height; ++y)
        std::memset(&bytes[offset(0, y)], 255, size_t(width) * 4);
}

std::vector<uint8_t> guarded_bgra_image::coverage_map() const
{
    std::vector<uint8_t> out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixel(0, y);
        uint8_t* to = &out[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) to[x] = uint8_t(255 - row[4 * x]);
    }
    return out;
}

double guarded_bgra_image::area() const
{
    // Whole levels, summed exactly in an integer.
    int64_t sum = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixel(0, y);
        for (int x = 0; x < width; ++x) sum += 255 - row[4 * x];
    }
    // Pixels reading 0, 0 and 204 sum to 561, an area of 2.2.
    return double(sum) / 255.0;
}

long guarded_bgra_image::changed_guard() const
{
    const uint8_t* b = bytes.data();
    // The guard bytes in order: the margin before, each row's pad (the last
    // row's runs into the margin after).
    auto first_changed = [b](size_t from, size_t to) -> long {
        for (size_t i = from; i < to; ++i)
            if (b[i] != guard) return long(i);
        return -1;
    };
    long at = first_changed(0, size_t(margin));
    for (int y = 0; y < height && at < 0; ++y) {
        const size_t row_end = offset(0, y) + size_t(width) * 4;
        // Empty when the stride equals width * 4.
        at = first_changed(row_end, offset(0, y) + size_t(stride));
    }
    if (at < 0) at = first_changed(offset(0, height), bytes.size());
    // An index into bytes, or -1 when every guard byte is intact.
    return at;
}

std::vector<uint8_t> guarded_bgra_image::copy_pixels() const
{
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * size_t(height) * 4);
    // Leaves out the row pads, so copies compare equal whatever their strides.
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), pixel(0, y), pixel(0, y) + width * 4);
    return out;
}
