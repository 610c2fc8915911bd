// Loads every .svg and .svgz under a folder (by default the clip-art
// package's) once into a 640 x 480 scene and prints how many loaded, how
// many were refused and why, and what the loads skipped.
//
// Usage: scene_sweep [folder] [--list]   (--list prints each file's line)
#include "scenes/clipart_set.h"
#include "scenes/svg_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "harness/geometry.h"

namespace {

// The reason of a refusal: the message after the file's name, with line
// numbers and figures dropped so that like refusals group.
std::string reason_of(const std::string& message, const std::string& name)
{
    std::string r = message.compare(0, name.size() + 2, name + ": ") == 0
                        ? message.substr(name.size() + 2)
                        : message;
    const size_t colon = r.find(':');
    if (colon != std::string::npos)
        r = r.substr(0, colon);
    std::string out;
    for (char c : r)
        if (!(c >= '0' && c <= '9') && c != ',')
            out += c;
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = clipart_folder;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else
            folder = argv[i];
    }
    std::vector<std::string> paths;
    std::string error;
    if (!list_svg_files(folder, true, paths, error)) {
        std::fprintf(stderr, "scene_sweep: %s\n", error.c_str());
        return 1;
    }
    std::map<std::string, int> refused;
    scene_counts total;
    int64_t loaded = 0;
    double slowest_ms = 0, total_ms = 0;
    std::string slowest, most_vertices;
    int64_t max_vertices = 0;
    for (const std::string& path : paths) {
        scene s;
        if (!load_svg_scene(path.c_str(), benchmark_image_width, benchmark_image_height, s, error)) {
            ++refused[reason_of(error, s.name)];
            if (list)
                std::printf("refused %s\n", error.c_str());
            continue;
        }
        ++loaded;
        const scene_counts& c = s.counts;
        total.shapes += c.shapes;
        total.vertices += c.vertices;
        total.strokes += c.strokes;
        total.gradients += c.gradients;
        total.patterns += c.patterns;
        total.dashes_solid += c.dashes_solid;
        total.text += c.text;
        total.image += c.image;
        total.filter += c.filter;
        total.mask += c.mask;
        total.clip_path += c.clip_path;
        total.unsupported += c.unsupported;
        total.bad_reference += c.bad_reference;
        total.bad_geometry += c.bad_geometry;
        total.invalid_value += c.invalid_value;
        total.empty += c.empty;
        total_ms += s.load_ms;
        if (s.load_ms > slowest_ms) {
            slowest_ms = s.load_ms;
            slowest = path;
        }
        if (c.vertices > max_vertices) {
            max_vertices = c.vertices;
            most_vertices = path;
        }
        if (list)
            std::printf("loaded %s (%.1f ms)\n", describe_scene(s).c_str(), s.load_ms);
    }
    std::printf("%zu files under %s\n", paths.size(), folder.c_str());
    std::printf("loaded: %lld\n", static_cast<long long>(loaded));
    int refused_total = 0;
    for (const auto& r : refused)
        refused_total += r.second;
    std::printf("refused: %d\n", refused_total);
    for (const auto& r : refused)
        std::printf("  %6d  %s\n", r.second, r.first.c_str());
    scene all;
    all.name = "all loaded";
    all.counts = total;
    std::printf("%s\n", describe_scene(all).c_str());
    std::printf("load time: %.0f ms in all; slowest %.1f ms (%s)\n", total_ms, slowest_ms,
                slowest.c_str());
    std::printf("most vertices: %lld (%s)\n", static_cast<long long>(max_vertices),
                most_vertices.c_str());
    return 0;
}
