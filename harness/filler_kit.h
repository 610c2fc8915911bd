// filler_kit and filler_descriptor: how a filler folder offers itself to the
// programs that choose fillers by key.
//
// Every filler folder exports one filler_descriptor. Its factory makes a
// filler_kit over a BGRA image: the filler's render target, its shape builder
// and the filler itself, wired to each other. Calling order: create; build
// shapes through builder(); take_filler() hands the filler to its next owner
// (normally the suite); run with target(); delete the kit only after that
// owner has released the filler, since a filler may point into its target.
//
// Ownership: the kit owns its target and builder, and the filler until it is
// taken. The image's pixels belong to the caller and must outlive the kit.
#ifndef HARNESS_FILLER_KIT_H
#define HARNESS_FILLER_KIT_H

#include <cstdint>

#include "harness/interfaces.h"

// Pixels a kit draws into: 4 bytes per pixel in the order B, G, R, A, y down.
struct bgra_image
{
    static constexpr int bytes_per_pixel = 4;

    uint8_t* pixels; // first byte of row 0; not owned
    int width;       // [pixels]
    int height;      // [pixels]
    int stride;      // [bytes] from one row to the next, a multiple of 4
};

class filler_kit
{
public:
    virtual ~filler_kit() {}
    virtual render_target& target() = 0;
    virtual shape_builder& builder() = 0;
    // The filler, owned by the caller from now on; null once taken.
    virtual filler* take_filler() = 0;
    // Null when every fill since the last call drew; otherwise why one did
    // not, in the library's words ("out of memory during fill"), valid until
    // the next call. Read outside the timed region, while the filler made by
    // this kit lives (its owner keeps it; the kit only points at it).
    virtual const char* fill_error() { return nullptr; }
    // Null when the next fill may run; otherwise why it must not: "out of
    // memory" when too little is left for a library that crashes when an
    // allocation inside its fill is refused. Asked outside the timed region
    // before each step that fills with this kit's filler.
    virtual const char* before_fill() { return nullptr; }
};

// A new kit over image, or null when memory runs out or the filler's library
// cannot start; nothing is left behind then.
typedef filler_kit* (*filler_factory)(const bgra_image& image);

// Bit of a fill rule in filler_descriptor::rules.
constexpr uint32_t rule_bit(fill_rule rule)
{
    return 1u << rule;
}
constexpr uint32_t every_rule = rule_bit(rule_even_odd) | rule_bit(rule_non_zero);

struct filler_descriptor
{
    const char* key;         // command-line key, lower case: "agg"
    const char* name;        // the name results show: "AGG filler"
    const char* description; // one line: library and method
    uint32_t rules;          // rule_bit of every rule the filler draws
    filler_factory create;
    // Its library may crash, hang or draw wrongly on large inputs: a run
    // first tries each test once in a child process.
    bool probe_first = false;
};

// A kit of three separately made objects, for factories to fill in order
// (target, then filler, then builder) and give up on at the first null:
// deleting the kit deletes whatever was made, builder first and target last.
template <class target_type, class builder_type>
class assembled_filler_kit final : public filler_kit
{
public:
    assembled_filler_kit() = default;
    assembled_filler_kit(const assembled_filler_kit&) = delete;
    assembled_filler_kit& operator=(const assembled_filler_kit&) = delete;
    ~assembled_filler_kit() override
    {
        delete made_builder;
        delete made_filler;
        delete made_target;
    }

    render_target& target() override { return *made_target; }
    shape_builder& builder() override { return *made_builder; }
    filler* take_filler() override
    {
        filler* f = made_filler;
        made_filler = nullptr;
        return f;
    }
    const char* fill_error() override
    {
        return read_fill_error && made_target && kept_filler
                   ? read_fill_error(*made_target, *kept_filler)
                   : nullptr;
    }

    const char* before_fill() override
    {
        return check_before_fill && made_target && made_builder
                   ? check_before_fill(*made_target, *made_builder)
                   : nullptr;
    }

    // The kit itself when all three were made; otherwise deletes it and
    // returns null.
    filler_kit* complete()
    {
        if (made_target && made_filler && made_builder) return this;
        delete this;
        return nullptr;
    }

    target_type* made_target = nullptr;
    filler* made_filler = nullptr;
    builder_type* made_builder = nullptr;
    // What fill_error reads, set by the factory with the filler it made;
    // the kit never owns kept_filler.
    filler* kept_filler = nullptr;
    const char* (*read_fill_error)(target_type&, filler&) = nullptr;
    // What before_fill asks, set by the factory; null: every fill may run.
    const char* (*check_before_fill)(target_type&, builder_type&) = nullptr;
};

#endif
