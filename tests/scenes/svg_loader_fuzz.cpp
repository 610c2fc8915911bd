// libFuzzer target: any bytes, as an .svg and as an .svgz, must load or be
// refused with a message; sanitizers catch the rest. Built by clang++ only
// (see tests/scenes/CMakeLists.txt).
#include "scenes/svg_scene.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    for (const char* name : {"fuzz.svg", "fuzz.svgz"}) {
        scene s;
        std::string error;
        const bool loaded = load_svg_scene_from_memory(name, bytes, size, 640, 480, s, error);
        // What every load promises, checked on every input.
        if (!loaded && error.empty())
            std::abort(); // refused without a message
        if (!loaded && !s.shapes.empty())
            std::abort();
        if (!loaded && error.compare(0, std::string(name).size() + 2, std::string(name) + ": ") != 0)
            std::abort(); // the message must name the file
        int64_t vertices = 0;
        for (const scene_shape& shape : s.shapes) {
            int64_t in_contours = 0;
            for (int32_t n : shape.contour_counts) {
                if (n < 3)
                    std::abort();
                in_contours += n;
            }
            if (in_contours != int64_t(shape.points.size()))
                std::abort();
            for (const point_f& p : shape.points)
                if (!(std::fabs(p.x) <= scene_coordinate_bound_px &&
                      std::fabs(p.y) <= scene_coordinate_bound_px))
                    std::abort();
            vertices += in_contours;
        }
        if (loaded && (vertices != s.counts.vertices || int64_t(s.shapes.size()) != s.counts.shapes))
            std::abort();
    }
    return 0;
}
