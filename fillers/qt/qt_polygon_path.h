// qt_polygon_path: the Qt filler's path handle, one polygon as a
// QPainterPath in user space (image pixels before the fill's matrix).
//
// Made by qt_shape_builder::create_path, owned by the test_case that holds
// it. The path carries its own fill rule, which qt_filler sets per fill. The
// raster engine caches a flat copy of the path's points on its first fill and
// keeps it while the rule stays the same; changing the rule drops the copy,
// so the next fill rebuilds it (every point copied once). In the test set a
// handle always meets the same rule, so only its first fill pays.
#ifndef FILLERS_QT_QT_POLYGON_PATH_H
#define FILLERS_QT_QT_POLYGON_PATH_H

#include <QPainterPath>

#include "harness/interfaces.h"

class qt_polygon_path final : public path_handle
{
public:
    QPainterPath path;
};

#endif
