/*
 * Builds a data URI in two steps: an image is written as PNG through an in-memory stream into a
 * string, and that string is encoded as Base64 text behind a fixed prefix. The strings hold binary
 * data, so lengths come from size and not from a terminator.
 */
#include "app/report/data_uri.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/report/png_image_writer.h"

bool write_to_memory(const std::function<bool(FILE*)>& write, std::string& bytes)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (!stream) return false;
    const bool written = write(stream);
    // fclose and free may change errno, so the value left by write is kept and put back when write
    // failed.
    const int saved = errno;
    // The buffer and its size are final only once the stream is closed.
    const bool closed = std::fclose(stream) == 0;
    if (written && closed) bytes.assign(buffer, size);
    std::free(buffer);
    if (!written) errno = saved;
    return written && closed;
}

bool encode_png(const agg::rendering_buffer& image, std::string& png)
{
    return write_to_memory([&](FILE* out) { return write_png(out, image); }, png);
}

std::string base64_encode(const std::string& bytes)
{
    static const char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 digits.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Three bytes make four digits of six bits each.
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the unsigned char casts a byte from 0x80 up could be sign-extended and overwrite
        // the higher bits.
        const unsigned v = unsigned((unsigned char)bytes[i]) << 16 |
                           unsigned((unsigned char)bytes[i + 1]) << 8 |
                           unsigned((unsigned char)bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    const size_t left = bytes.size() - i;
    // One byte left gives two digits and "==", two give three digits and "=": "M" becomes "TQ==".
    if (left > 0) {
        unsigned v = unsigned((unsigned char)bytes[i]) << 16;
        if (left == 2) v |= unsigned((unsigned char)bytes[i + 1]) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += left == 2 ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string png_data_uri(const std::string& png)
{
    return "data:image/png;base64," + base64_encode(png);
}
