/*
 * Builds one kit per descriptor over the same image, wraps each kit's filler in an adapter that
 * carries its index, and joins the kits' targets and builders into one composite of each. Index i
 * means the same filler in the parts, the composites and the lists handed out. The adapters can
 * leave through take_fillers while the kits stay here, so error reading and skipping still work by
 * index afterwards.
 */
#include "fillers/multi/filler_lineup.h"

#include <new>
#include <utility>

#include "fillers/multi/multi_filler.h"
#include "fillers/multi/multi_render_target.h"
#include "fillers/multi/multi_shape_builder.h"
#include "harness/owned_names.h"

// One filler's kit and the adapter that routes composite handles to it.
struct filler_lineup_part
{
    const filler_descriptor* descriptor = nullptr;
    filler_kit* kit = nullptr;
    filler* adapter = nullptr;            // owns the real filler until handed over
    multi_filler* adapter_view = nullptr; // the same adapter, never owned

    ~filler_lineup_part()
    {
        delete adapter; // the filler before the target it may point into
        delete kit;
    }
};

filler_lineup* filler_lineup::create(const bgra_image& image,
                                     const filler_descriptor* const* descriptors,
                                     int32_t count)
{
    // The upper bound also protects the fixed-size targets and builders arrays below.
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
        p.descriptor = descriptors[i];
        p.kit = p.descriptor->create(image);
        filler* real = p.kit ? p.kit->take_filler() : nullptr;
        if (real) {
            p.adapter_view = new (std::nothrow) multi_filler(real, i);
            p.adapter = p.adapter_view;
            // The kit has given up real and no adapter took it over, so it must be deleted here.
            if (!p.adapter) delete real;
        }
        // Catches a missing kit, filler or adapter alike; parts not yet reached hold null
        // pointers, which their destructor deletes harmlessly.
        if (!p.adapter) {
            delete lineup;
            return nullptr;
        }
        targets[i] = &p.kit->target();
        builders[i] = &p.kit->builder();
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
    // The composites were given pointers to the kits' builders and targets, so they go before the
    // kits.
    delete composite_builder;
    delete composite_target;
    delete[] parts; // adapters not handed over, then the kits
}

shape_builder& filler_lineup::builder()
{
    return *composite_builder;
}

render_target& filler_lineup::target()
{
    return *composite_target;
}

const filler_descriptor& filler_lineup::descriptor(int32_t i) const
{
    return *parts[i].descriptor;
}

void filler_lineup::set_skipped(int32_t i, bool skip)
{
    parts[i].adapter_view->set_skipped(skip);
}

const char* filler_lineup::fill_error(int32_t i)
{
    return parts[i].kit->fill_error();
}

const char* filler_lineup::before_fill(int32_t i)
{
    return parts[i].kit->before_fill();
}

bool filler_lineup::take_fillers(owned_filler_array& fillers, owned_name_array& names)
{
    if (adapters_handed_over) return false;
    // Everything that can fail comes before the first adapter moves, so an early return leaves the
    // lineup owning them all and a later call may try again.
    owned_filler_array f = new_filler_array(part_count);
    owned_name_array n = new_name_array(part_count);
    if (!f || !n) return false;
    for (int32_t i = 0; i < part_count; ++i)
        if (!(n[i] = copy_c_string(parts[i].descriptor->name))) return false;
    for (int32_t i = 0; i < part_count; ++i) {
        f[i] = parts[i].adapter;
        // Keeps the part's destructor from deleting what the caller now owns; adapter_view stays
        // set for set_skipped.
        parts[i].adapter = nullptr;
    }
    fillers = std::move(f);
    names = std::move(n);
    adapters_handed_over = true;
    return true;
}
