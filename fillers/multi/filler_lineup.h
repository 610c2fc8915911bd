// filler_lineup: the fillers chosen for one run, wired over one BGRA image
// as a composition the suite sees as a single builder, target and filler
// list.
//
// Calling order: create (targets, fillers and builders for every chosen
// filler, all over the same pixels); build the tests through builder();
// hand the adapters to the suite with take_fillers (any time before or
// after building, but the builder must not be used once the suite that owns
// the fillers is gone); run the suite with target(); delete the lineup after
// the suite. Every filler draws into the same pixels, so the caller clears
// them between runs as for one filler.
//
// Ownership: the lineup owns the part targets, the part builders, the
// composite target and builder, and the adapters (each owning its real
// filler) until take_fillers hands them over.
#ifndef FILLERS_MULTI_FILLER_LINEUP_H
#define FILLERS_MULTI_FILLER_LINEUP_H

#include <cstdint>

#include "fillers/multi/multi_handles.h"
#include "harness/interfaces.h"

enum class filler_kind
{
    agg,
    cairo,
    qt,
    freetype,
};

constexpr int32_t filler_kind_count = 4;

// The name the suite shows: "AGG filler", "Cairo filler", "Qt filler",
// "FreeType filler".
const char* filler_kind_name(filler_kind kind);
// The short key used on command lines: "agg", "cairo", "qt", "freetype".
const char* filler_kind_key(filler_kind kind);
// Kind for a key; false when the key names no filler.
bool filler_kind_from_key(const char* key, filler_kind& kind);

class multi_shape_builder;
class multi_render_target;
struct filler_lineup_part;

class filler_lineup
{
public:
    // pixels: width x height words, B, G, R, A in memory, rows stride bytes
    // apart (stride must be a multiple of 4). At most multi_max_parts kinds.
    // Null when memory runs out or a library cannot start; nothing is left
    // behind.
    static filler_lineup* create(uint8_t* pixels, int width, int height,
                                 int stride, const filler_kind* kinds,
                                 int32_t count);
    ~filler_lineup();
    filler_lineup(const filler_lineup&) = delete;
    filler_lineup& operator=(const filler_lineup&) = delete;

    shape_builder& builder();
    render_target& target();
    int32_t count() const { return part_count; }

    // Moves out new arrays of the adapters and of heap-copied names (new[]),
    // in the order of the kinds; the caller owns them. False, with nothing
    // moved, when memory runs out or they were already taken.
    bool take_fillers(filler**& fillers, char**& names);

private:
    filler_lineup() = default;

    filler_lineup_part* parts = nullptr;
    int32_t part_count = 0;
    multi_shape_builder* composite_builder = nullptr;
    multi_render_target* composite_target = nullptr;
    bool fillers_taken = false;
};

#endif
