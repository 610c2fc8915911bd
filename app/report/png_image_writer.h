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

#endif
