#include "fillers/qt/qt_filler.h"

#include "fillers/qt/qt_polygon_path.h"
#include "fillers/qt/qt_render_target.h"
#include "fillers/qt/qt_solid_paint.h"

void qt_filler::fill(render_target& target, path_handle& path,
                     paint_handle& paint, fill_rule rule,
                     const matrix_f& matrix)
{
    QPainter& painter = static_cast<qt_render_target&>(target).painter();
    QPainterPath& p = static_cast<qt_polygon_path&>(path).path;
    try {
        p.setFillRule(rule == rule_non_zero ? Qt::WindingFill : Qt::OddEvenFill);
        painter.setTransform(QTransform(matrix.sx, matrix.shy, matrix.shx,
                                        matrix.sy, matrix.tx, matrix.ty));
        painter.fillPath(p, static_cast<qt_solid_paint&>(paint).brush);
    } catch (...) {
    }
}
