/*
 * Turns plain or gzip-compressed SVG bytes into a scene, sums a scene up in one line and lists the
 * drawings in a folder. A load from disk checks the file with stat, reads it whole and passes the
 * bytes to the load from memory, which inflates them if needed, has parse_svg_xml build a tree and
 * lets walk_svg_document fill the scene from it. Failures come back as false with a message; the
 * inner steps leave the file's name out and the public loaders put it in front once.
 */
#include "scenes/svg_scene.h"

#include "scenes/svg_document.h"
#include "scenes/svg_walker.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include <sys/stat.h>

namespace {

bool ends_with(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The length test comes first: without it s.size() - n would wrap around for a string shorter
    // than the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// 1234567 -> "1,234,567".
std::string grouped(int64_t v)
{
    std::string digits = std::to_string(v < 0 ? -v : v);
    // Works from the right so that the positions still to come stay valid: with 1234567, i = 4
    // gives "1234,567" and then i = 1 gives "1,234,567".
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(size_t(i), ",");
    return v < 0 ? "-" + digits : digits;
}

// Reads "16,777,216 bytes", since the limit is 16 << 20.
const std::string limit_text = grouped(int64_t(scene_max_file_bytes)) + " bytes";

// Inflates gzip data into out, refusing more than scene_max_file_bytes.
bool inflate_gzip(const char* data, size_t size, std::string& out, std::string& error)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) { // 16: gzip header, not zlib's
        error = "zlib could not start";
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size); // size <= scene_max_file_bytes fits
    char chunk[1 << 16];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        // A stream cut short ends here too: with no input left and no progress possible, inflate
        // returns Z_BUF_ERROR, so the loop cannot spin on it.
        if (status != Z_OK && status != Z_STREAM_END) {
            error = std::string("not a valid gzip stream: ") +
                    (z.msg ? z.msg : status == Z_BUF_ERROR ? "truncated" : "inflate failed");
            inflateEnd(&z);
            return false;
        }
        out.append(chunk, sizeof chunk - z.avail_out);
        // Tested after each chunk, so a small file that expands enormously is stopped at most
        // 65,536 bytes past the limit.
        if (out.size() > scene_max_file_bytes) {
            error = "inflates to more than " + limit_text;
            inflateEnd(&z);
            return false;
        }
    }
    inflateEnd(&z);
    return true;
}

std::string base_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool load_bytes(const std::string& name, const char* data, size_t size, int width, int height,
                scene& out, std::string& error)
{
    // Starts from a fresh scene, so that shapes and counts of an earlier load into the same object
    // do not add to this one.
    out = scene();
    out.name = name;
    if (size == 0) {
        error = "the file is empty";
        return false;
    }
    if (size > scene_max_file_bytes) {
        error = "the file is " + grouped(int64_t(size)) + " bytes, over the limit of " + limit_text;
        return false;
    }
    if (!(width > 0 && height > 0)) {
        error = "the image size " + std::to_string(width) + " x " + std::to_string(height) +
                " is empty";
        return false;
    }
    // Declared outside the gzip branch because data points into it until parsing is done.
    std::string inflated;
    // The content decides, not the name: gzip data is inflated under any name. The casts matter
    // where char is signed, as 0x8b would then compare as a negative number.
    const bool gzip = size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
                      static_cast<unsigned char>(data[1]) == 0x8b;
    if (gzip) {
        if (!inflate_gzip(data, size, inflated, error))
            return false;
        data = inflated.data();
        size = inflated.size();
        if (size == 0) {
            error = "the file inflates to nothing";
            return false;
        }
    } else if (ends_with(lower(name), ".svgz")) {
        error = "named .svgz but not gzip-compressed";
        return false;
    }
    xml_document doc;
    if (!parse_svg_xml(data, size, doc, error))
        return false;
    if (walk_svg_document(doc.get(), width, height, out, error))
        return true;
    // The walk failed without a single shape, so what it counted on the way is the best
    // explanation.
    if (out.shapes.empty()) {
        // Say what there was instead: "nothing to fill; skipped 3 text".
        const std::string summary = describe_scene(out);
        // From "a.svg: 0 shapes, 0 vertices; skipped 3 text" this keeps "; skipped 3 text".
        // Nothing is added when no other count is above zero.
        const size_t counts = summary.find(" vertices");
        if (counts != std::string::npos)
            error += summary.substr(counts + std::strlen(" vertices"));
    }
    return false;
}

} // namespace

bool load_svg_scene_from_memory(const std::string& name, const char* data, size_t size,
                                int width, int height, scene& out, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    bool ok;
    try {
        ok = load_bytes(name, data, size, width, height, out, error);
    } catch (const std::bad_alloc&) {
        // Running out of memory while inflating, parsing or walking becomes an ordinary failure
        // with a message.
        error = "out of memory";
        ok = false;
    }
    if (!ok) {
        error = name + ": " + error;
        // Gives up a partly filled scene; clear alone would keep the vector's memory.
        out.shapes.clear();
        out.shapes.shrink_to_fit();
        return false;
    }
    out.load_ms = std::chrono::duration<double, std::milli>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    return true;
}

bool load_svg_scene(const char* path, int width, int height, scene& out, std::string& error)
{
    // Measured separately from the load from memory, whose figure leaves out reading the file.
    const auto start = std::chrono::steady_clock::now();
    const std::string name = base_name(path);
    out = scene();
    out.name = name;
    struct stat info;
    if (stat(path, &info) != 0) {
        error = name + ": " + std::strerror(errno) + " (" + path + ")";
        return false;
    }
    // fopen can succeed on a folder on some systems and fail only when read, so folders are turned
    // away here with a clearer message.
    if (S_ISDIR(info.st_mode)) {
        error = name + ": is a folder, not a file";
        return false;
    }
    if (uint64_t(info.st_size) > scene_max_file_bytes) {
        error = name + ": the file is " + grouped(int64_t(info.st_size)) +
                " bytes, over the limit of " + limit_text;
        return false;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    // Read up to one byte past the limit: the file may have grown since stat.
    std::string bytes(size_t(info.st_size) + 1, '\0');
    // Only the bytes actually read are passed on. A file of exactly 16,777,216 bytes that has
    // grown since yields one byte more, which load_bytes refuses as over the limit.
    const size_t got = std::fread(&bytes[0], 1, bytes.size(), f);
    // Has to be asked before fclose, after which the stream may not be used.
    const bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    if (read_error) {
        error = name + ": could not be read";
        return false;
    }
    // The message already starts with the name, so it is passed on as it is.
    if (!load_svg_scene_from_memory(name, bytes.data(), got, width, height, out, error))
        return false;
    // Replaces the time set by the load from memory with one that includes stat and reading.
    out.load_ms = std::chrono::duration<double, std::milli>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    return true;
}

std::string describe_scene(const scene& s)
{
    const scene_counts& c = s.counts;
    std::string text = s.name + ": " + grouped(c.shapes) + " shapes";
    if (c.strokes > 0)
        text += " (" + grouped(c.strokes) + " stroke outlines)";
    // load_bytes searches for the word " vertices" to cut this line in two; change both together.
    text += ", " + grouped(c.vertices) + " vertices";
    // Adds one group, leaving out items that are zero and the whole group when none is left: text
    // 3 and image 1 give "; skipped 3 text, 1 image".
    auto list = [&](const char* heading, std::initializer_list<std::pair<int64_t, const char*>> items,
                    const char* trailer) {
        std::string part;
        for (const auto& item : items)
            if (item.first > 0)
                part += (part.empty() ? "" : ", ") + grouped(item.first) + " " + item.second;
        if (!part.empty())
            text += std::string("; ") + heading + part + trailer;
    };
    list("skipped ",
         {{c.text, "text"},
          {c.image, "image"},
          {c.unsupported, "unsupported"},
          {c.bad_reference, "bad reference"},
          {c.bad_geometry, "bad geometry"}},
         "");
    list("drawn without ", {{c.filter, "filter"}, {c.mask, "mask"}, {c.clip_path, "clip path"}},
         "");
    list("", {{c.gradients, "gradients"}, {c.patterns, "patterns"}}, " drawn flat");
    list("", {{c.dashes_solid, "dash arrays"}}, " drawn solid");
    list("", {{c.missing_glyphs, "characters"}}, " drawn as the missing glyph");
    list("", {{c.invalid_value, "invalid values ignored"}, {c.empty, "empty shapes"}}, "");
    return text;
}

bool list_svg_files(const std::string& folder, bool recursive, std::vector<std::string>& paths,
                    std::string& error)
{
    namespace fs = std::filesystem;
    paths.clear();
    std::error_code ec;
    auto take = [&](const fs::directory_entry& entry) {
        // Kept apart from ec: an entry whose type cannot be read is passed over instead of ending
        // the listing.
        std::error_code file_ec;
        const std::string ext = lower(entry.path().extension().string());
        if ((ext == ".svg" || ext == ".svgz") && entry.is_regular_file(file_ec))
            paths.push_back(entry.path().string());
    };
    if (recursive) {
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        // increment reports through ec instead of throwing, and a failed step ends the loop.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            take(*it);
    } else {
        fs::directory_iterator it(folder, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec))
            take(*it);
    }
    if (ec) {
        error = folder + ": " + ec.message();
        return false;
    }
    if (paths.empty()) {
        error = folder + ": no .svg or .svgz file";
        return false;
    }
    // Directories are read in no particular order; sorting makes the list repeatable.
    std::sort(paths.begin(), paths.end());
    return true;
}
