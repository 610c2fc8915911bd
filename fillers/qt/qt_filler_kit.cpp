#include "fillers/qt/qt_filler_kit.h"

#include <new>

#include "fillers/qt/qt_filler.h"
#include "fillers/qt/qt_render_target.h"
#include "fillers/qt/qt_shape_builder.h"
#include "harness/address_space.h"

namespace {

const char* qt_fill_error(qt_render_target&, filler& f)
{
    return static_cast<qt_filler&>(f).take_fill_error();
}

// QtGui (built without exceptions) dereferences a refused malloc inside
// QPainter::fillPath and the program dies by SIGSEGV. So before each fill the
// kit asks whether the fill's memory is still there. Measured under
// RLIMIT_AS, polygon 3's fill (102138 vertices) needs up to about 8.7 MB
// beyond what the built tests hold; 160 bytes per vertex and 4 MiB more
// leave more than twice that.
const char* qt_before_fill(qt_render_target&, qt_shape_builder& builder)
{
    const int64_t reserve = 160 * builder.largest_vertex_count() + (int64_t(4) << 20);
    return address_space_left(size_t(reserve))
               ? nullptr
               : "out of memory: too little left for a fill Qt could finish";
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
    kit->check_before_fill = qt_before_fill;
    if (kit->made_filler) kit->made_builder = new (std::nothrow) qt_shape_builder;
    return kit->complete();
}

} // namespace

const filler_descriptor qt_filler_descriptor = {
    "qt", "Qt filler",
    "Qt 5 raster paint engine, QPainter with antialiasing on a QImage over the pixels",
    every_rule, create_qt_kit};
