// Calls compared (agg_perf_report --fillers agg,qt --iterations 20; ratios to
// AGG, polygon 1 e/o / n/z, 2, 3, from two runs each on a shared machine):
// - setTransform + fillPath of the stored QPainterPath (kept): 8.1/9.0,
//   2.9/3.7, 24/22; 11/12, 4.7/7.4, 15/13.
// - setTransform + setBrush + drawPath, no pen: 9.1/13, 4.4/4.0, 17/21;
//   9.1/9.0, 2.9/2.9, 18/17. The same engine call; a pen would add a stroke.
// - setTransform + drawPolygon(QPointF*, n, rule) of a stored QPolygonF:
//   12/13, 11/11, 15/13; 9.1/9.4, 3.2/3.3, 12/12. Points mapped here and
//   drawPolygon with no transform: 8.6/9.0, 3.7/3.9, 11/9.5; 9.1/9.2,
//   3.3/3.0, 11/11. Both leave one pixel row of polygon 3 too light (254 and
//   210 pixels off by more than 16 levels instead of 90 and 46), so they are
//   not kept although faster there; one ring per call would also need the
//   path for several contours.
// - points mapped here into a second QPainterPath (setElementPositionAt),
//   then fillPath: 9.6/9.1, 2.9/2.1, 32/33 (one run).
// fillPath is kept: the accurate calls differ by less than the noise between
// runs, and fillPath takes the brush without touching the pen. Render hints:
// Antialiasing, plus Qt's default TextAntialiasing, which only text reads. Polygon 3's
// cost lies in the engine's scan conversion, the same code under every call above (98 %
// of the samples in libQt5Gui).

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
