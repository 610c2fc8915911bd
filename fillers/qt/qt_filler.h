// qt_filler: fills stored polygons with a solid colour through Qt 5's raster
// paint engine (QPainter::fillPath with anti-aliasing on a QImage).
//
// Per fill (all measured): the matrix becomes the painter's QTransform, the
// rule the path's own fill rule (a comparison when it is already set; see
// qt_polygon_path for what a change costs), and fillPath maps the points
// through the transform, converts them to the engine's 26.6 fixed point and
// rasterizes them with exact-area coverage. Holds only what went wrong;
// owns nothing.
#ifndef FILLERS_QT_QT_FILLER_H
#define FILLERS_QT_QT_FILLER_H

#include "harness/interfaces.h"

class qt_filler final : public filler
{
public:
    // target must be a qt_render_target, path a qt_polygon_path and paint a
    // qt_solid_paint. Rule 1 fills non-zero, any other value even-odd. Qt
    // allocates only while growing its scratch buffers; should that throw,
    // the fill stops, keeps what it drew and records the failure.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;

    // Null when no fill threw since the last call, else what was thrown
    // (static text). Read outside the timed region.
    const char* take_fill_error()
    {
        const char* e = error;
        error = nullptr;
        return e;
    }

private:
    const char* error = nullptr;
};

#endif
