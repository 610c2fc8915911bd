/*
 * Keeps, for each key, the PNG of a drawn frame and cut-outs of the squares where it departs most
 * from the exact frame. reserve sizes the results and the scratch buffers (errors, exact_pixels,
 * error_pixels), which captures share and overwrite, so two captures on one gallery must not run
 * at the same time. capture passes the per-pixel errors to find_error_places and copies the chosen
 * squares with cut_out; entry and exact_png then hand out what was stored. encode_enlarged_crop
 * needs no gallery and turns one cut-out into a magnified PNG.
 */
#include "app/report/frame_gallery.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/report/data_uri.h"
#include "harness/filler_kit.h"

// Greedy search: each pass rescans all positions for the largest sum among squares clear of the
// earlier picks, so the picks come out worst first.
int find_error_places(const float* errors, int width, int height, int size,
                      error_place* out, int count)
{
    // A 10 x 40 frame asked for 16-pixel squares is searched with 10-pixel ones; an empty frame
    // brings size to 0 and returns at once.
    size = std::min(size, std::min(width, height));
    if (size <= 0 || count <= 0) return 0;
    // Summed-area table: sum over [0, x) x [0, y) at (y * (width + 1) + x),
    // so each square's sum costs four reads.
    const size_t stride = size_t(width) + 1;
    // Row 0 and column 0 stay zero, so squares on the top or left edge need no special case. A
    // failed allocation leaves this function as bad_alloc, which capture catches.
    std::vector<double> table(stride * (size_t(height) + 1), 0.0);
    for (int y = 0; y < height; ++y) {
        double row = 0;
        for (int x = 0; x < width; ++x) {
            row += errors[size_t(y) * size_t(width) + size_t(x)];
            table[(size_t(y) + 1) * stride + size_t(x) + 1] =
                table[size_t(y) * stride + size_t(x) + 1] + row;
        }
    }
    int found = 0;
    while (found < count) {
        error_place best;
        for (int y = 0; y + size <= height; ++y) {
            for (int x = 0; x + size <= width; ++x) {
                bool overlaps = false;
                // Squares overlap when both offsets are below size: with size 16, corners 15 apart
                // on the same row overlap, while 16 apart they merely touch.
                for (int i = 0; i < found && !overlaps; ++i)
                    overlaps =
                        std::abs(out[i].x - x) < size && std::abs(out[i].y - y) < size;
                if (overlaps) continue;
                const size_t top = size_t(y) * stride, bottom = size_t(y + size) * stride;
                // The corner above and left is subtracted twice, hence added back. In a 2 x 2
                // image of ones, the 1 x 1 square at (1, 1) gives 4 - 2 - 2 + 1 = 1.
                const double sum = table[bottom + size_t(x + size)] -
                                   table[bottom + size_t(x)] -
                                   table[top + size_t(x + size)] + table[top + size_t(x)];
                // The strict comparison keeps the first of equal sums in scan order, which gives
                // the topmost, then leftmost tie. best starts at sum 0, so a square summing to 0
                // is not picked.
                if (sum > best.error_sum) best = {x, y, sum, 0.0};
            }
        }
        // Rounding in the table can leave a few ulps where there is no error.
        if (best.error_sum <= 1e-6) break;
        for (int y = best.y; y < best.y + size; ++y)
            for (int x = best.x; x < best.x + size; ++x)
                best.error_max =
                    std::max(best.error_max,
                             double(errors[size_t(y) * size_t(width) + size_t(x)]));
        // Looks at the pixels themselves, which catches a rounding residue larger than the
        // threshold above.
        if (best.error_max == 0) break;
        out[found++] = best;
    }
    return found;
}

namespace {

// The size x size square at (x, y) of a BGRA image, rows packed into out.
void cut_out(const unsigned char* pixels, int width, int x, int y, int size,
             unsigned char* out)
{
    const size_t row_bytes = size_t(size) * bgra_image::bytes_per_pixel;
    for (int r = 0; r < size; ++r)
        std::memcpy(out + size_t(r) * row_bytes,
                    pixels + ((size_t(y) + size_t(r)) * size_t(width) + size_t(x)) *
                                 bgra_image::bytes_per_pixel,
                    row_bytes);
}

} // namespace

bool frame_gallery::reserve(int32_t keys, int32_t tests, int frame_width,
                            int frame_height)
{
    try {
        const size_t pixels = size_t(frame_width) * size_t(frame_height);
        entries.assign(size_t(keys), gallery_entry());
        exact_pngs.assign(size_t(tests), std::string());
        errors.assign(pixels, 0.0f);
        exact_pixels.assign(pixels * bgra_image::bytes_per_pixel, 0);
        error_pixels.assign(pixels * bgra_image::bytes_per_pixel, 0);
    } catch (const std::bad_alloc&) {
        // Without entries, reserved() is false, capture keeps nothing and entry returns null, so a
        // failed reserve leaves the gallery switched off.
        entries.clear();
        return false;
    }
    width = frame_width;
    height = frame_height;
    return true;
}

bool frame_gallery::capture(int32_t key, int32_t test, const agg::rendering_buffer& image,
                            const exact_frame& exact)
{
    if (key < 0 || size_t(key) >= entries.size() || test < 0 ||
        size_t(test) >= exact_pngs.size() || int(image.width()) != width ||
        int(image.height()) != height)
        return true; // nothing to keep for a frame the gallery has no room for
    gallery_entry& entry = entries[size_t(key)];
    try {
        if (!encode_png(image, entry.png)) return false;
        // Set before the comparison with the exact frame, so the drawn PNG stays available through
        // entry even if a later step runs out of memory.
        entry.captured = true;
        if (!exact.ink) return true;
        const int stride = width * bgra_image::bytes_per_pixel;
        agg::rendering_buffer exact_image(exact_pixels.data(), width, height, stride);
        agg::rendering_buffer error_image(error_pixels.data(), width, height, stride);
        draw_exact_image(exact, exact_image);
        // The exact PNG is encoded once per test, by the first capture that has the exact frame;
        // later fillers find it filled. The exact image is still drawn each time, because the
        // crops below are cut from it.
        if (exact_pngs[size_t(test)].empty() &&
            !encode_png(exact_image, exact_pngs[size_t(test)]))
            return false;
        draw_error_image(image, exact, error_image);
        measure_pixel_errors(image, exact, errors.data());
        error_place places[gallery_places];
        entry.crop_count = find_error_places(errors.data(), width, height,
                                             gallery_crop_size, places, gallery_places);
        // The drawn frame's rows may have any stride: copy it packed first.
        std::vector<unsigned char> drawn(size_t(stride) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(drawn.data() + size_t(y) * size_t(stride), image.row_ptr(y),
                        size_t(stride));
        for (int i = 0; i < entry.crop_count; ++i) {
            gallery_crop& crop = entry.crops[i];
            crop.place = places[i];
            const int x = places[i].x, y = places[i].y;
            cut_out(drawn.data(), width, x, y, gallery_crop_size, crop.drawn);
            cut_out(exact_pixels.data(), width, x, y, gallery_crop_size, crop.exact);
            cut_out(error_pixels.data(), width, x, y, gallery_crop_size, crop.error);
        }
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    return true;
}

const gallery_entry* frame_gallery::entry(int32_t key) const
{
    if (key < 0 || size_t(key) >= entries.size() || !entries[size_t(key)].captured)
        return nullptr;
    return &entries[size_t(key)];
}

const std::string& frame_gallery::exact_png(int32_t test) const
{
    // Returned by reference, so the empty result must outlive the call.
    static const std::string none;
    return test >= 0 && size_t(test) < exact_pngs.size() ? exact_pngs[size_t(test)]
                                                         : none;
}

bool encode_enlarged_crop(const unsigned char* bgra, int size, int zoom, std::string& png)
{
    const int side = size * zoom;
    const size_t stride = size_t(side) * bgra_image::bytes_per_pixel;
    try {
        std::vector<unsigned char> pixels(stride * size_t(side));
        // Integer division repeats each source pixel zoom times both ways: with zoom 8, output
        // pixel (17, 9) comes from source pixel (2, 1).
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                std::memcpy(
                    &pixels[size_t(y) * stride + size_t(x) * bgra_image::bytes_per_pixel],
                    bgra + (size_t(y / zoom) * size_t(size) + size_t(x / zoom)) *
                               bgra_image::bytes_per_pixel,
                    bgra_image::bytes_per_pixel);
        agg::rendering_buffer image(pixels.data(), side, side, int(stride));
        return encode_png(image, png);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}
