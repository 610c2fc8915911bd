// libart_polygon_path: the libart filler's path handle, one polygon as a
// libart vector path in double, image pixels before the fill's matrix, y
// down.
//
// Made by libart_shape_builder::create_path, owned by the test_case that
// holds it. Owns its array. Every contour is MOVETO, LINETO per further
// point and a LINETO back to its first point, because libart leaves a
// contour open unless its last point repeats its first; one END closes the
// array.
#ifndef FILLERS_LIBART_LIBART_POLYGON_PATH_H
#define FILLERS_LIBART_LIBART_POLYGON_PATH_H

#include <libart_lgpl/art_vpath.h>

#include "harness/interfaces.h"

class libart_polygon_path final : public path_handle
{
public:
    libart_polygon_path() = default;
    libart_polygon_path(const libart_polygon_path&) = delete;
    libart_polygon_path& operator=(const libart_polygon_path&) = delete;
    ~libart_polygon_path() override { delete[] vpath; }

    ArtVpath* vpath = nullptr;
};

#endif
