#include "scenes/text_set.h"

#include <sys/stat.h>

#include <chrono>
#include <vector>

#include <agg_path_storage.h>
#include <agg_trans_affine.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "scenes/scene_outline.h"

namespace {

// Distance of the text from the image's left and right edges [pixels].
constexpr double text_margin_px = 4;
// FreeType's outlines and metrics are 26.6 fixed point.
constexpr double font_unit_px = 1.0 / 64;

// Owns a FreeType library and one face of it.
struct font_face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~font_face()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// The next code point of UTF-8 text at p, advancing p; a malformed byte
// reads as U+FFFD.
char32_t next_code_point(const unsigned char*& p)
{
    const unsigned char b = *p++;
    int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
    if (b >= 0x80 && more == 0) return 0xfffd;
    char32_t c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0f : more == 1 ? b & 0x1f : b;
    for (; more > 0; --more) {
        if ((*p & 0xc0) != 0x80) return 0xfffd;
        c = (c << 6) | (*p++ & 0x3f);
    }
    return c;
}

// FT_Outline_Decompose's callbacks, into an AGG path in 26.6 units.
int move_to(const FT_Vector* to, void* user)
{
    static_cast<agg::path_storage*>(user)->move_to(to->x, to->y);
    return 0;
}
int line_to(const FT_Vector* to, void* user)
{
    static_cast<agg::path_storage*>(user)->line_to(to->x, to->y);
    return 0;
}
int conic_to(const FT_Vector* c, const FT_Vector* to, void* user)
{
    static_cast<agg::path_storage*>(user)->curve3(c->x, c->y, to->x, to->y);
    return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<agg::path_storage*>(user)->curve4(c1->x, c1->y, c2->x, c2->y, to->x, to->y);
    return 0;
}

// One word's glyphs, measured before it is placed.
struct word_glyph
{
    FT_UInt index;
    double x; // pen position from the word's start [pixels]
};

} // namespace

bool make_text_scene(const char* font_path, const char* text, int size_px, int width,
                     int height, scene& out, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    struct stat info;
    if (stat(font_path, &info) != 0) {
        error = std::string("package fonts-dejavu-core is not installed (no ") + font_path + ")";
        return false;
    }
    font_face font;
    if (FT_Init_FreeType(&font.library) != 0 ||
        FT_New_Face(font.library, font_path, 0, &font.face) != 0 || !FT_IS_SCALABLE(font.face) ||
        FT_Set_Pixel_Sizes(font.face, 0, FT_UInt(size_px)) != 0) {
        error = std::string(font_path) + ": FreeType cannot read it as a scalable font";
        return false;
    }
    FT_Face face = font.face;
    const FT_Outline_Funcs funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
    const FT_Int32 load_flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    const double line_px = face->size->metrics.height * font_unit_px;
    const double ascent_px = face->size->metrics.ascender * font_unit_px;
    const double right = width - text_margin_px;

    out = scene();
    out.name = "text " + std::to_string(size_px) + " px";
    double pen_x = text_margin_px, baseline = ascent_px;
    std::vector<word_glyph> word;
    double word_width = 0;

    // Draws word at the pen, first moving to a new line when it would cross
    // the right margin (a word wider than the line is drawn anyway).
    auto place_word = [&]() {
        if (word.empty()) return;
        if (pen_x > text_margin_px && pen_x + word_width > right) {
            pen_x = text_margin_px;
            baseline += line_px;
        }
        if (baseline - ascent_px + line_px > height) baseline = ascent_px;
        for (const word_glyph& g : word) {
            if (FT_Load_Glyph(face, g.index, load_flags) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            agg::path_storage path;
            if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &path) != 0) continue;
            // 26.6 units, y up, to pixels, y down, at the glyph's pen position.
            const agg::trans_affine place(font_unit_px, 0, 0, -font_unit_px, pen_x + g.x,
                                          baseline);
            scene_shape s;
            s.color = 0xff000000u;
            s.rule = rule_non_zero;
            if (outline_fill(path, place, scene_max_vertices, s) != outline_result::drawn)
                continue; // no outline of its own (a space's width is in the advance)
            out.counts.vertices += int64_t(s.points.size());
            out.shapes.push_back(std::move(s));
        }
        pen_x += word_width;
        word.clear();
        word_width = 0;
    };

    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const char32_t c = next_code_point(p);
        if (c == '\n') {
            place_word();
            pen_x = text_margin_px;
            baseline += line_px;
            continue;
        }
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        if (index == 0 && c != ' ') ++out.counts.missing_glyphs; // glyph 0 is the missing glyph
        if (FT_Load_Glyph(face, index, load_flags) != 0) continue;
        const double advance = face->glyph->advance.x * font_unit_px;
        if (c == ' ') {
            place_word();
            pen_x += advance;
            continue;
        }
        word.push_back({index, word_width});
        word_width += advance;
    }
    place_word();
    out.counts.shapes = int64_t(out.shapes.size());
    out.load_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    return true;
}
