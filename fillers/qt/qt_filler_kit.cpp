#include "fillers/qt/qt_filler_kit.h"

#include <new>

#include "fillers/qt/qt_filler.h"
#include "fillers/qt/qt_render_target.h"
#include "fillers/qt/qt_shape_builder.h"

namespace {

const char* qt_fill_error(qt_render_target&, filler& f)
{
    return static_cast<qt_filler&>(f).take_fill_error();
}

filler_kit* create_qt_kit(const bgra_image& image)
{
    typedef assembled_filler_kit<qt_render_target, qt_shape_builder> kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    kit->made_target =
        qt_render_target::create(image.pixels, image.width, image.height, image.stride);
    if (kit->made_target) kit->made_filler = new (std::nothrow) qt_filler;
    kit->kept_filler = kit->made_filler;
    kit->read_fill_error = qt_fill_error;
    if (kit->made_filler) kit->made_builder = new (std::nothrow) qt_shape_builder;
    return kit->complete();
}

} // namespace

const filler_descriptor qt_filler_descriptor = {
    "qt", "Qt filler",
    "Qt 5 raster paint engine, QPainter with antialiasing on a QImage over the pixels",
    every_rule, create_qt_kit};
