// fillPath of the stored path under setTransform: the plain call Qt's users
// write. The other calls tried were no faster beyond the noise, or drew a row of
// polygon 3 too light; figures and the command in docs/fillers.md (qt).

#include "fillers/qt/qt_filler.h"

#include <new>

#include "fillers/qt/qt_polygon_path.h"
#include "fillers/qt/qt_render_target.h"
#include "fillers/qt/qt_solid_paint.h"

void qt_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                     fill_rule rule, const matrix_f& matrix)
{
    QPainter& painter = static_cast<qt_render_target&>(target).painter();
    QPainterPath& p = static_cast<qt_polygon_path&>(path).path;
    try {
        p.setFillRule(rule == rule_non_zero ? Qt::WindingFill : Qt::OddEvenFill);
        painter.setTransform(QTransform(matrix.sx, matrix.shy, matrix.shx, matrix.sy,
                                        matrix.tx, matrix.ty));
        painter.fillPath(p, static_cast<qt_solid_paint&>(paint).brush);
    } catch (const std::bad_alloc&) {
        // Q_CHECK_PTR in the raster engine's span and rasterizer buffers
        // (fillPath) and QPainterPath's detach (setFillRule): Qt reports
        // exhausted memory as std::bad_alloc.
        error = "out of memory during fill (std::bad_alloc from Qt)";
    } catch (...) {
        error = "Qt threw during fill";
    }
}
