/*
 * Lays a QImage over the caller's pixels without copying them, so that memory must outlive the
 * target. The constructor only sets up the image; create then checks it and starts the painter.
 */
#include "fillers/qt/qt_render_target.h"

#include <new>

qt_render_target::qt_render_target(uint8_t* pixels, int width, int height, int stride)
    : image(pixels, width, height, stride, QImage::Format_ARGB32_Premultiplied)
{}

qt_render_target* qt_render_target::create(uint8_t* pixels, int width, int height,
                                           int stride)
{
    // Qt reports exhausted memory by throwing; it stops here.
    try {
        qt_render_target* t =
            new (std::nothrow) qt_render_target(pixels, width, height, stride);
        if (!t) return nullptr;
        // isNull comes first, so begin is not tried on an image QImage refused, such as one of
        // width 0.
        if (t->image.isNull() || !t->active_painter.begin(&t->image)) {
            delete t;
            return nullptr;
        }
        // Set after begin, which resets the painter's settings to their defaults.
        t->active_painter.setRenderHint(QPainter::Antialiasing, true);
        t->active_painter.setPen(Qt::NoPen);
        return t;
    } catch (...) {
        return nullptr;
    }
}
