// qt_solid_paint: the Qt filler's paint handle, an opaque solid brush made
// once.
//
// Made by qt_shape_builder::create_paint, owned by the test_case that holds
// it. The colour's alpha byte is ignored.
#ifndef FILLERS_QT_QT_SOLID_PAINT_H
#define FILLERS_QT_QT_SOLID_PAINT_H

#include <QBrush>

#include "harness/interfaces.h"

class qt_solid_paint final : public paint_handle
{
public:
    explicit qt_solid_paint(const QColor& c) : brush(c) {}

    QBrush brush;
};

#endif
