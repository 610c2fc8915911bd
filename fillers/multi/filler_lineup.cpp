#include "fillers/multi/filler_lineup.h"

#include <cstring>
#include <new>

#include <agg_rendering_buffer.h>

#include "fillers/agg/agg_filler.h"
#include "fillers/agg/agg_render_target.h"
#include "fillers/agg/agg_shape_builder.h"
#include "fillers/cairo/cairo_filler.h"
#include "fillers/cairo/cairo_render_target.h"
#include "fillers/cairo/cairo_shape_builder.h"
#include "fillers/freetype/freetype_filler.h"
#include "fillers/freetype/freetype_render_target.h"
#include "fillers/freetype/freetype_shape_builder.h"
#include "fillers/multi/multi_filler.h"
#include "fillers/multi/multi_render_target.h"
#include "fillers/multi/multi_shape_builder.h"
#include "fillers/qt/qt_filler.h"
#include "fillers/qt/qt_render_target.h"
#include "fillers/qt/qt_shape_builder.h"

namespace
{

struct kind_names
{
    filler_kind kind;
    const char* key;
    const char* name;
};

const kind_names all_kinds[filler_kind_count] = {
    {filler_kind::agg, "agg", "AGG filler"},
    {filler_kind::cairo, "cairo", "Cairo filler"},
    {filler_kind::qt, "qt", "Qt filler"},
    {filler_kind::freetype, "freetype", "FreeType filler"},
};

} // namespace

const char* filler_kind_name(filler_kind kind)
{
    return all_kinds[int(kind)].name;
}

const char* filler_kind_key(filler_kind kind)
{
    return all_kinds[int(kind)].key;
}

bool filler_kind_from_key(const char* key, filler_kind& kind)
{
    for (const kind_names& k : all_kinds) {
        if (std::strcmp(k.key, key) == 0) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

// One filler's objects. Targets and builders are deleted as their concrete
// types (the interfaces have no public destructor); exactly one family of
// pointers is set, the one of kind.
struct filler_lineup_part
{
    filler_kind kind = filler_kind::agg;
    filler* adapter = nullptr; // owns the real filler until handed over
    render_target* target = nullptr;
    shape_builder* builder = nullptr;

    agg::rendering_buffer* agg_buffer = nullptr;
    agg_render_target* agg_target = nullptr;
    agg_shape_builder* agg_builder = nullptr;
    cairo_render_target* cairo_target = nullptr;
    cairo_shape_builder* cairo_builder = nullptr;
    qt_render_target* qt_target = nullptr;
    qt_shape_builder* qt_builder = nullptr;
    freetype_render_target* freetype_target = nullptr;
    freetype_shape_builder* freetype_builder = nullptr;

    ~filler_lineup_part()
    {
        delete adapter;
        delete agg_builder;
        delete agg_target;
        delete agg_buffer;
        delete cairo_builder;
        delete cairo_target;
        delete qt_builder;
        delete qt_target;
        delete freetype_builder;
        delete freetype_target;
    }

    // Makes the target, the filler (wrapped in its adapter) and the builder;
    // false when anything failed (what was made is released by the
    // destructor).
    bool make(int32_t index, uint8_t* pixels, int width, int height, int stride)
    {
        filler* real = nullptr;
        switch (kind) {
        case filler_kind::agg: {
            agg_buffer = new (std::nothrow) agg::rendering_buffer;
            if (!agg_buffer) return false;
            agg_buffer->attach(pixels, unsigned(width), unsigned(height), stride);
            agg_target = new (std::nothrow) agg_render_target(agg_buffer);
            if (!agg_target) return false;
            target = agg_target;
            agg_filler* f = new (std::nothrow) agg_filler(*agg_target);
            if (!f) return false;
            real = f;
            if (!wrap(real, index)) return false;
            agg_builder = new (std::nothrow) agg_shape_builder(&f->store());
            builder = agg_builder;
            break;
        }
        case filler_kind::cairo:
            cairo_target = cairo_render_target::create(pixels, width, height, stride);
            target = cairo_target;
            if (!target) return false;
            real = new (std::nothrow) cairo_filler;
            if (!wrap(real, index)) return false;
            cairo_builder = new (std::nothrow) cairo_shape_builder;
            builder = cairo_builder;
            break;
        case filler_kind::qt:
            qt_target = qt_render_target::create(pixels, width, height, stride);
            target = qt_target;
            if (!target) return false;
            real = new (std::nothrow) qt_filler;
            if (!wrap(real, index)) return false;
            qt_builder = new (std::nothrow) qt_shape_builder;
            builder = qt_builder;
            break;
        case filler_kind::freetype: {
            freetype_target = new (std::nothrow)
                freetype_render_target(pixels, width, height, stride);
            target = freetype_target;
            if (!target) return false;
            freetype_filler* f = freetype_filler::create();
            real = f;
            if (!wrap(real, index)) return false;
            freetype_builder = new (std::nothrow) freetype_shape_builder(f);
            builder = freetype_builder;
            break;
        }
        }
        return builder != nullptr;
    }

    bool wrap(filler* real, int32_t index)
    {
        if (!real) return false;
        adapter = new (std::nothrow) multi_filler(real, index);
        if (!adapter) {
            delete real;
            return false;
        }
        return true;
    }
};

filler_lineup* filler_lineup::create(uint8_t* pixels, int width, int height,
                                     int stride, const filler_kind* kinds,
                                     int32_t count)
{
    if (count < 0 || count > multi_max_parts) return nullptr;
    filler_lineup* lineup = new (std::nothrow) filler_lineup;
    if (!lineup) return nullptr;
    lineup->parts = new (std::nothrow) filler_lineup_part[count > 0 ? count : 1];
    if (!lineup->parts) {
        delete lineup;
        return nullptr;
    }
    lineup->part_count = count;

    render_target* targets[multi_max_parts];
    shape_builder* builders[multi_max_parts];
    for (int32_t i = 0; i < count; ++i) {
        filler_lineup_part& p = lineup->parts[i];
        p.kind = kinds[i];
        if (!p.make(i, pixels, width, height, stride)) {
            delete lineup;
            return nullptr;
        }
        targets[i] = p.target;
        builders[i] = p.builder;
    }
    lineup->composite_target = new (std::nothrow) multi_render_target(targets, count);
    lineup->composite_builder = new (std::nothrow) multi_shape_builder(builders, count);
    if (!lineup->composite_target || !lineup->composite_builder) {
        delete lineup;
        return nullptr;
    }
    return lineup;
}

filler_lineup::~filler_lineup()
{
    delete composite_builder;
    delete composite_target;
    delete[] parts; // adapters not handed over, then builders and targets
}

shape_builder& filler_lineup::builder() { return *composite_builder; }

render_target& filler_lineup::target() { return *composite_target; }

bool filler_lineup::take_fillers(filler**& fillers, char**& names)
{
    if (fillers_taken) return false;
    filler** f = new (std::nothrow) filler*[part_count > 0 ? part_count : 1];
    char** n = new (std::nothrow) char*[part_count > 0 ? part_count : 1];
    bool complete = f && n;
    for (int32_t i = 0; complete && i < part_count; ++i) {
        const char* name = filler_kind_name(parts[i].kind);
        n[i] = new (std::nothrow) char[std::strlen(name) + 1];
        if (!n[i]) {
            for (int32_t j = 0; j < i; ++j) delete[] n[j];
            complete = false;
            break;
        }
        std::strcpy(n[i], name);
    }
    if (!complete) {
        delete[] f;
        delete[] n;
        return false;
    }
    for (int32_t i = 0; i < part_count; ++i) {
        f[i] = parts[i].adapter;
        parts[i].adapter = nullptr;
    }
    fillers = f;
    names = n;
    fillers_taken = true;
    return true;
}
