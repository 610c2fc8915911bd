// cairo_polygon_path: the Cairo filler's path handle, one polygon as a
// cairo_path_t built by hand, in user space (image pixels before the fill's
// matrix).
//
// Made by cairo_shape_builder::create_path, owned by the test_case that holds
// it. Owns its data array. Built by hand rather than by cairo_copy_path so
// the coordinates stay the input floats exactly: Cairo's own path keeps 24.8
// fixed point, and that rounding belongs to each fill, after the matrix.
#ifndef FILLERS_CAIRO_CAIRO_POLYGON_PATH_H
#define FILLERS_CAIRO_CAIRO_POLYGON_PATH_H

#include <cairo.h>

#include "harness/interfaces.h"

class cairo_polygon_path final : public path_handle
{
public:
    cairo_polygon_path()
    {
        path.status = CAIRO_STATUS_SUCCESS;
        path.data = nullptr;
        path.num_data = 0;
    }
    cairo_polygon_path(const cairo_polygon_path&) = delete;
    cairo_polygon_path& operator=(const cairo_polygon_path&) = delete;
    ~cairo_polygon_path() override { delete[] path.data; }

    // Per contour: MOVE_TO, LINE_TO per further point, CLOSE_PATH.
    cairo_path_t path;
};

#endif
