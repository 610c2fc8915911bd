// Decodes a PNG file into 8-bit RGB through libpng, for checking the
// report's images.
#ifndef TESTS_REPORT_PNG_READER_H
#define TESTS_REPORT_PNG_READER_H

#include <cstdint>
#include <string>
#include <vector>

struct rgb_image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // row-major, 3 bytes per pixel, y down

    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// False, with libpng's message in error, when the file is not a PNG.
bool read_png(const std::string& path, rgb_image& image, std::string& error);

#endif
