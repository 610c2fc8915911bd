// Writes a BGRA image as an 8-bit RGB PNG (the benchmark's image is opaque,
// so alpha carries nothing), through libpng.
#ifndef APP_REPORT_PNG_IMAGE_WRITER_H
#define APP_REPORT_PNG_IMAGE_WRITER_H

#include <cstddef>
#include <cstdio>

#include <agg_rendering_buffer.h>

// False when libpng reports an error or memory runs out, with errno ENOMEM
// for exhausted memory and EIO for anything else; out may then hold a
// partial stream (callers write through an atomic_output_file).
bool write_png(FILE* out, const agg::rendering_buffer& image);

// "<slot>-<key>-<test name>-<which>.png" into name (size bytes, terminator
// included), or "<key>-<test name>-<which>.png" when slot is negative, with
// every character of the key and the test name other than an ASCII letter
// or digit replaced by '_', so no name can reach outside the directory.
// False when it does not fit (name is then empty).
bool png_file_name(char* name, std::size_t size, int slot, const char* key,
                   const char* test_name, const char* which);

// Writes image to path through an atomic_output_file: the file appears
// complete or not at all. False, with errno set, otherwise.
bool write_png_file(const char* path, const agg::rendering_buffer& image);

// Writes image as dir/<the name png_file_name makes>, as write_png_file
// does. False, with errno set, otherwise; path (path_size bytes) then holds
// the file's path, or is empty when the path does not fit (errno
// ENAMETOOLONG).
bool write_png_named(const char* dir, int slot, const char* key, const char* test_name,
                     const char* which, const agg::rendering_buffer& image, char* path,
                     std::size_t path_size);

#endif
