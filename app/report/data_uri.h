// Images and bytes made fit to sit inside a page: a PNG file's bytes in
// memory, Base64 (RFC 4648, with padding, no line breaks), and data: URIs.
#ifndef APP_REPORT_DATA_URI_H
#define APP_REPORT_DATA_URI_H

#include <cstdio>
#include <functional>
#include <string>

#include <agg_rendering_buffer.h>

// What write puts into a stream, as bytes. False, with errno set, when
// write returns false or memory runs out.
bool write_to_memory(const std::function<bool(FILE*)>& write, std::string& bytes);

// The image as write_png writes it (8-bit RGB) into png. False, with errno
// set, when libpng or memory failed.
bool encode_png(const agg::rendering_buffer& image, std::string& png);

std::string base64_encode(const std::string& bytes);

// "data:image/png;base64,..." for a PNG file's bytes.
std::string png_data_uri(const std::string& png);

#endif
