// The clip-art set: every listed drawing is where the list says and loads.
#include "scenes/clipart_set.h"
#include "scenes/svg_scene.h"

#include <gtest/gtest.h>

namespace {

TEST(clipart_set, every_listed_drawing_loads)
{
    std::vector<std::string> paths;
    std::string error;
    ASSERT_TRUE(clipart_set_paths(paths, error)) << error;
    EXPECT_EQ(paths.size(), clipart_set_entries().size());
    for (const std::string& path : paths) {
        scene s;
        EXPECT_TRUE(load_svg_scene(path.c_str(), 640, 480, s, error)) << error;
        EXPECT_GT(s.counts.vertices, 0) << path;
    }
}

} // namespace
