/*
 * Wraps the caller's pixels in a Cairo surface and a context drawing on it, and hands both to one
 * object that releases them together; when a later step fails, the earlier ones are undone and
 * null is returned.
 */
#include "fillers/cairo/cairo_render_target.h"

#include <new>

cairo_render_target* cairo_render_target::create(uint8_t* pixels, int width, int height,
                                                 int stride)
{
    cairo_surface_t* s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32,
                                                             width, height, stride);
    // Cairo reports failure through an object in an error state, not a null pointer, so the status
    // is tested.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* c = cairo_create(s);
    if (cairo_status(c) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(c);
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
    cairo_render_target* t = new (std::nothrow) cairo_render_target(s, c);
    if (!t) {
        cairo_destroy(c);
        cairo_surface_destroy(s);
    }
    return t;
}

cairo_render_target::~cairo_render_target()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void cairo_render_target::flush()
{
    cairo_surface_flush(surface);
}
