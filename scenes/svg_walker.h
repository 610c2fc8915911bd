// The drawing of a parsed SVG tree: its filled shapes and stroke outlines in
// document order, fitted into the image.
#ifndef SCENES_SVG_WALKER_H
#define SCENES_SVG_WALKER_H

#include "scenes/svg_scene.h"

#include <libxml/tree.h>

#include <string>

// Appends doc's shapes to out.shapes and counts into out.counts. Returns
// false with a message (not naming the file) when the drawing is refused:
// too deep, too many elements or vertices, or nothing to fill.
bool walk_svg_document(const xmlDoc* doc, int width, int height, scene& out, std::string& error);

#endif
