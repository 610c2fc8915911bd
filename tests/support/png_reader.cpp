/*
 * Uses libpng's simplified API in two steps: the header gives the size of the buffer, then the
 * pixels are decoded into it.
 */
#include "png_reader.h"

#include <cstring>

#include <png.h>

bool read_png(const std::string& path, rgb_image& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = png.message;
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which takes its 3 bytes per pixel from it.
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
