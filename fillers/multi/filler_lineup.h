// filler_lineup: the fillers chosen for one run, each made from its
// descriptor over one BGRA image, composed so that the suite sees a single
// builder, target and filler list.
//
// Calling order: create (a kit per descriptor, all over the same pixels);
// build the tests through builder(); hand the adapters to the suite with
// take_fillers (any time before or after building, but the builder must not
// be used once the suite that owns the fillers is gone); run the suite with
// target(); delete the lineup after the suite. Every filler draws into the
// same pixels, so the caller clears them between runs as for one filler.
//
// Ownership: the lineup owns the kits, the composite target and builder, and
// the adapters (each owning its real filler) until take_fillers hands them
// over. Descriptors are static data and are not owned.
#ifndef FILLERS_MULTI_FILLER_LINEUP_H
#define FILLERS_MULTI_FILLER_LINEUP_H

#include <cstdint>

#include "fillers/multi/multi_handles.h"
#include "harness/filler_kit.h"
#include "harness/owned_names.h"

class multi_shape_builder;
class multi_render_target;
struct filler_lineup_part;

class filler_lineup
{
public:
    // One filler per descriptor, in that order; at most multi_max_parts.
    // Null when memory runs out or a library cannot start; nothing is left
    // behind.
    static filler_lineup* create(const bgra_image& image,
                                 const filler_descriptor* const* descriptors,
                                 int32_t count);
    ~filler_lineup();
    filler_lineup(const filler_lineup&) = delete;
    filler_lineup& operator=(const filler_lineup&) = delete;

    shape_builder& builder();
    render_target& target();
    int32_t count() const { return part_count; }
    const filler_descriptor& descriptor(int32_t i) const;
    // Filler i's kit's fill_error: null when its fills since the last call
    // drew, else why not. Only while the suite that owns the fillers lives.
    const char* fill_error(int32_t i);
    // Filler i's kit's before_fill: null when its next fill may run.
    const char* before_fill(int32_t i);

    // Whether filler i's adapter calls its filler; works after the adapters
    // were handed over, as long as their owner keeps them.
    void set_skipped(int32_t i, bool skip);

    // Moves out new lists of the adapters and of heap-copied display names,
    // in the order of the descriptors, into the caller's holders. False,
    // with nothing moved, when memory runs out or they were already taken.
    bool take_fillers(owned_filler_array& fillers, owned_name_array& names);

private:
    filler_lineup() = default;

    filler_lineup_part* parts = nullptr;
    int32_t part_count = 0;
    multi_shape_builder* composite_builder = nullptr;
    multi_render_target* composite_target = nullptr;
    bool adapters_handed_over = false;
};

#endif
