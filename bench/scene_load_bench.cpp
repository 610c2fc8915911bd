// Loading the largest drawing of the clip-art set (by file size): read,
// parse, fit, flatten and outline strokes, into a 640 x 480 scene. Goal:
// under a second.
#include "scenes/clipart_set.h"
#include "scenes/svg_scene.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include "harness/geometry.h"

namespace {

std::string largest_clipart(std::string& error)
{
    std::vector<std::string> paths;
    if (!clipart_set_paths(paths, error))
        return std::string();
    std::string largest;
    off_t largest_size = -1;
    for (const std::string& path : paths) {
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && info.st_size > largest_size) {
            largest_size = info.st_size;
            largest = path;
        }
    }
    return largest;
}

void scene_load(benchmark::State& state)
{
    std::string error;
    const std::string path = largest_clipart(error);
    if (path.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    scene s;
    for (auto _ : state) {
        if (!load_svg_scene(path.c_str(), benchmark_image_width, benchmark_image_height, s, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(s.shapes.data());
    }
    state.SetLabel(describe_scene(s));
    state.counters["vertices"] = double(s.counts.vertices);
}
BENCHMARK(scene_load)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
