// qt_render_target: a QImage over a BGRA image owned elsewhere, with a
// QPainter kept active on it for the target's whole life.
//
// The pixels are width x height words of QImage::Format_ARGB32_Premultiplied
// (B, G, R, A in memory on little-endian; premultiplied is the same bytes for
// the opaque image the benchmark keeps, and it is the raster engine's native
// format), rows stride bytes apart, y down. The painter has anti-aliasing on
// and no pen; qt_filler sets transform and brush per fill. No QGuiApplication
// is needed: the raster engine paints a QImage on its own.
//
// Made by create, deleted by its owner as this type.
#ifndef FILLERS_QT_QT_RENDER_TARGET_H
#define FILLERS_QT_QT_RENDER_TARGET_H

#include <cstdint>

#include <QImage>
#include <QPainter>

#include "harness/interfaces.h"

class qt_render_target final : public render_target
{
public:
    // Null when memory runs out or the painter cannot start.
    static qt_render_target* create(uint8_t* pixels, int width, int height, int stride);
    qt_render_target(const qt_render_target&) = delete;
    qt_render_target& operator=(const qt_render_target&) = delete;

    // The raster engine writes the pixels during each fill; nothing waits.
    void flush() override {}

    QPainter& painter() { return active_painter; }

private:
    qt_render_target(uint8_t* pixels, int width, int height, int stride);

    QImage image;
    QPainter active_painter; // declared after image: ends before it goes
};

#endif
