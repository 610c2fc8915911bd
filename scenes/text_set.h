// The text set: one paragraph laid out in DejaVu Sans at each of
// text_set_size_count sizes, each glyph one shape under the non-zero rule.
// Outlines come unhinted from FreeType (FT_Outline_Decompose) at the pixel
// size and are flattened once at scene_flattening_tolerance_px, as the SVG
// curves are. Lines wrap at spaces across the image; when the paragraph
// runs past the bottom it carries on from the top again, over what is
// there, so every size draws the whole paragraph.
//
// A character the font lacks is drawn as the font's missing glyph and
// counted in counts.missing_glyphs.
#ifndef SCENES_TEXT_SET_H
#define SCENES_TEXT_SET_H

#include <string>

#include "scenes/svg_scene.h"

constexpr int text_set_size_count = 5;
extern const int text_set_sizes_px[text_set_size_count]; // 9, 12, 16, 24, 48

// Where Debian's fonts-dejavu-core puts the font.
extern const char* const text_set_font_path;
// The fixed paragraph (UTF-8), scenes/text_paragraph.cpp.
extern const char* const text_set_paragraph;

// text (UTF-8) in the font at font_path at size_px pixels per em, laid out
// in a width x height image, named "text <size> px". False with a message
// when the font cannot be read (naming the package when the file is
// missing). Throws std::bad_alloc when memory runs out.
bool make_text_scene(const char* font_path, const char* text, int size_px, int width,
                     int height, scene& out, std::string& error);

#endif
