#include "app/report/png_image_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

#include "app/report/atomic_output_file.h"

namespace {

// libpng reports errors by longjmp back into write_png; nothing with a
// destructor may live between the setjmp and the jump.
void on_png_error(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng's and zlib's allocations, through png_malloc: a refusal is noted
// before libpng turns it into an error, so that write_png can tell exhausted
// memory from a failed write.
png_voidp allocate_for_png(png_structp png, png_alloc_size_t size)
{
    void* p = std::malloc(size);
    if (!p) *static_cast<bool*>(png_get_mem_ptr(png)) = true;
    return p;
}

void free_for_png(png_structp, png_voidp p)
{
    std::free(p);
}

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// dir/name, or false when it does not fit.
bool join_path(char* out, std::size_t size, const char* dir, const char* name)
{
    const int n = std::snprintf(out, size, "%s/%s", dir, name);
    return n >= 0 && std::size_t(n) < size;
}

} // namespace

bool write_png(FILE* out, const agg::rendering_buffer& image)
{
    const unsigned width = image.width();
    const unsigned height = image.height();
    errno = ENOMEM;
    png_byte* row = new (std::nothrow) png_byte[size_t(width) * 3 + 1];
    if (!row) return false;

    static bool refused; // by allocate_for_png; static, so longjmp leaves it be
    refused = false;
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr,
                                                on_png_error, on_png_warning, &refused,
                                                allocate_for_png, free_for_png);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false; // set after setjmp
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (unsigned y = 0; y < height; ++y) {
            const agg::int8u* p = image.row_ptr(int(y));
            for (unsigned x = 0; x < width; ++x, p += 4) {
                row[3 * x + 0] = p[2]; // B, G, R, A in memory
                row[3 * x + 1] = p[1];
                row[3 * x + 2] = p[0];
            }
            png_write_row(png, row);
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    delete[] row;
    if (!ok) errno = refused || !png || !info ? ENOMEM : EIO;
    return ok;
}

bool png_file_name(char* name, std::size_t size, int slot, const char* key,
                   const char* test_name, const char* which)
{
    if (size == 0) return false;
    char number[16] = "";
    if (slot >= 0) std::snprintf(number, sizeof number, "%d-", slot);
    const int n =
        std::snprintf(name, size, "%s%s-%s-%s.png", number, key, test_name, which);
    if (n < 0 || std::size_t(n) >= size) {
        name[0] = '\0';
        return false;
    }
    // Only the key's and the test name's spans are rewritten: the number,
    // the separators and the suffix are ours.
    char* p = name + std::strlen(number);
    for (const char* k = key; *k; ++k, ++p)
        if (!is_name_char(*p)) *p = '_';
    ++p; // the '-' after the key
    for (const char* t = test_name; *t; ++t, ++p)
        if (!is_name_char(*p)) *p = '_';
    return true;
}

bool write_png_file(const char* path, const agg::rendering_buffer& image)
{
    atomic_output_file file;
    if (!file.open(path)) return false;
    if (!write_png(file.stream(), image))
        return false; // errno set; file removes the partial stream
    return file.commit();
}

bool write_png_named(const char* dir, int slot, const char* key, const char* test_name,
                     const char* which, const agg::rendering_buffer& image, char* path,
                     std::size_t path_size)
{
    char name[192];
    if (!png_file_name(name, sizeof name, slot, key, test_name, which) ||
        !join_path(path, path_size, dir, name)) {
        if (path_size > 0) path[0] = '\0';
        errno = ENAMETOOLONG;
        return false;
    }
    return write_png_file(path, image);
}
