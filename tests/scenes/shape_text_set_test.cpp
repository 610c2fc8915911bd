// The shape and text sets: what each batch holds, that it stays in the
// image, that it is the same every time, and the text set's bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "harness/geometry.h"
#include "scenes/shape_set.h"
#include "scenes/text_set.h"

namespace {

constexpr int width = benchmark_image_width, height = benchmark_image_height;

// Every point of s inside the image; the shape's extent on each axis.
void expect_inside(const scene_shape& s, double& extent, const std::string& what)
{
    float x0 = s.points[0].x, x1 = x0, y0 = s.points[0].y, y1 = y0;
    for (const point_f& p : s.points) {
        // Written as conditions that must hold, so a NaN coordinate fails as well: each comparison
        // with NaN is false.
        EXPECT_TRUE(p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height)
            << what << ": (" << p.x << ", " << p.y << ")";
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    extent = std::max(x1 - x0, y1 - y0);
}

TEST(ShapeSet, EachSizeFillsItsBatchOfEveryKindUnderBothRulesInsideTheImage)
{
    for (int size = 0; size < shape_set_size_count; ++size) {
        const int px = shape_set_sizes_px[size];
        const scene batch = make_shape_scene(size, width, height);
        const std::string what = batch.name;
        EXPECT_EQ(batch.name, "shapes " + std::to_string(px) + " px");
        ASSERT_EQ(int32_t(batch.shapes.size()), shape_set_batch[size]) << what;
        ASSERT_GE(batch.shapes.size(), 6u) << what << ": every kind at least once";
        // A batch cycles through six kinds: points per kind (0: many, the
        // rounded rectangle's flattened corners) and rule.
        const size_t points[6] = {4, 10, 10, 40, 40, 0};
        const fill_rule rules[6] = {rule_non_zero, rule_even_odd, rule_non_zero,
                                    rule_even_odd, rule_non_zero, rule_non_zero};
        for (size_t i = 0; i < batch.shapes.size(); ++i) {
            const scene_shape& s = batch.shapes[i];
            const std::string shape = what + " shape " + std::to_string(i);
            ASSERT_EQ(s.contour_counts.size(), 1u) << shape;
            // The single contour must account for all the points, with none left over.
            ASSERT_EQ(size_t(s.contour_counts[0]), s.points.size()) << shape;
            EXPECT_EQ(s.color >> 24, 0xffu) << shape;
            // Shape 8, for example, has 8 % 6 = 2: ten points under the non-zero rule. Shape 11
            // has index 5, where the 0 asks for at least eight points instead of an exact number.
            if (points[i % 6])
                EXPECT_EQ(s.points.size(), points[i % 6]) << shape;
            else
                EXPECT_GE(s.points.size(), 8u) << shape;
            EXPECT_EQ(s.rule, rules[i % 6]) << shape;
            double extent = 0;
            expect_inside(s, extent, shape);
            // The box of the size, turned: at most its diagonal.
            EXPECT_LE(extent, px * std::sqrt(2.0)) << shape;
            // The lower bound catches shapes that collapse: with a px of 16 the extent must lie
            // between 4 and about 22.6.
            EXPECT_GE(extent, px * 0.25) << shape;
        }
    }
}

TEST(ShapeSet, EveryCallMakesTheSameBatch)
{
    // Only the first and last sizes are built twice.
    for (int size : {0, shape_set_size_count - 1}) {
        const scene a = make_shape_scene(size, width, height);
        const scene b = make_shape_scene(size, width, height);
        ASSERT_EQ(a.shapes.size(), b.shapes.size());
        for (size_t i = 0; i < a.shapes.size(); ++i) {
            // Must stop the test on a mismatch, because memcmp below reads as many points from b
            // as a holds. Comparing bytes is stricter than comparing floats: it tells 0.0 from
            // -0.0.
            ASSERT_EQ(a.shapes[i].points.size(), b.shapes[i].points.size());
            EXPECT_EQ(a.shapes[i].color, b.shapes[i].color);
            EXPECT_EQ(0, std::memcmp(a.shapes[i].points.data(), b.shapes[i].points.data(),
                                     a.shapes[i].points.size() * sizeof(point_f)));
        }
    }
}

// Counts the characters of a UTF-8 text that should draw something, skipping spaces, newlines and
// continuation bytes (binary 10xxxxxx). A three-byte character thus counts once: in e4 b8 80 only
// e4 passes. This equals the number of shapes only if each character becomes one glyph.
int glyphs_in(const char* text)
{
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        n += *p != ' ' && *p != '\n' && (*p & 0xc0) != 0x80;
    return n;
}

TEST(TextSet, EveryGlyphOfTheParagraphIsOneNonZeroShapeInsideTheImageAtEverySize)
{
    const int glyphs = glyphs_in(text_set_paragraph);
    EXPECT_GT(glyphs, 1800);
    EXPECT_LT(glyphs, 2400);
    // Carried from one size to the next, so text_set_sizes_px must be in ascending order for the
    // growth check to hold.
    double previous_vertices = 0;
    for (int px : text_set_sizes_px) {
        scene text;
        std::string error;
        ASSERT_TRUE(make_text_scene(text_set_font_path, text_set_paragraph, px, width, height,
                                    text, error))
            << error;
        const std::string what = text.name;
        EXPECT_EQ(text.name, "text " + std::to_string(px) + " px");
        EXPECT_EQ(int(text.shapes.size()), glyphs) << what;
        EXPECT_EQ(text.counts.missing_glyphs, 0) << what;
        double tallest = 0;
        for (size_t i = 0; i < text.shapes.size(); ++i) {
            EXPECT_EQ(text.shapes[i].rule, rule_non_zero);
            double extent = 0;
            expect_inside(text.shapes[i], extent, what + " glyph " + std::to_string(i));
            // The extent is the longer side, so a wide glyph can set this value as well as a tall
            // one. With a px of 16 it must end up between 9.6 and 20.8.
            tallest = std::max(tallest, extent);
        }
        // No glyph of a Latin text is taller than its line, nor all tiny.
        EXPECT_LE(tallest, px * 1.3) << what;
        EXPECT_GE(tallest, px * 0.6) << what;
        // Curves flattened in pixels: larger glyphs have more points.
        EXPECT_GT(double(text.counts.vertices), previous_vertices) << what;
        previous_vertices = double(text.counts.vertices);
    }
}

TEST(TextSet, ACharacterTheFontLacksIsDrawnAsTheMissingGlyphAndCounted)
{
    scene text;
    std::string error;
    // U+4E00 and U+3042: the font has no CJK ideographs and no kana.
    ASSERT_TRUE(make_text_scene(text_set_font_path, "a \xe4\xb8\x80 b\xe3\x81\x82", 16,
                                width, height, text, error))
        << error;
    // Two letters and two missing-glyph shapes; the spaces add no shape.
    EXPECT_EQ(text.shapes.size(), 4u);
    EXPECT_EQ(text.counts.missing_glyphs, 2);
    EXPECT_NE(describe_scene(text).find("2 characters drawn as the missing glyph"),
              std::string::npos)
        << describe_scene(text);
}

TEST(TextSet, AMissingFontNamesThePackageAndABadOneIsRefused)
{
    scene text;
    std::string error;
    EXPECT_FALSE(make_text_scene("/nonexistent/DejaVuSans.ttf", "a", 12, width, height, text,
                                 error));
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
    // Cleared so that the next check sees only what the second call reports.
    error.clear();
    EXPECT_FALSE(make_text_scene("/etc/hostname", "a", 12, width, height, text, error));
    EXPECT_NE(error.find("/etc/hostname"), std::string::npos) << error;
}

} // namespace
