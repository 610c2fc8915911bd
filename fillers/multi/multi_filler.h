// multi_filler: the adapter through which one filler of a composition takes
// part in a suite whose handles and target are composites.
//
// fill takes part index's handle out of the multi_path and multi_paint and
// part index's target out of the multi_render_target, marks that target
// active (so the suite's flush reaches it) and calls the real filler. The
// unwrapping is a few pointer loads and one store, the same for every
// filler, AGG's included, so it shifts no comparison.
//
// Owns the real filler and deletes it once.
#ifndef FILLERS_MULTI_MULTI_FILLER_H
#define FILLERS_MULTI_MULTI_FILLER_H

#include "harness/interfaces.h"

class multi_filler final : public filler
{
public:
    multi_filler(filler* real, int32_t index) : real(real), index(index) {}
    ~multi_filler() override { delete real; }
    multi_filler(const multi_filler&) = delete;
    multi_filler& operator=(const multi_filler&) = delete;

    // target must be a multi_render_target, path a multi_path and paint a
    // multi_paint, each with a part at index.
    // Unless skipped, which makes fill return without calling the real
    // filler: how a run leaves out a filler that cannot draw a test.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;

    void set_skipped(bool skip) { skipped = skip; }

private:
    filler* real;
    int32_t index;
    bool skipped = false;
};

#endif
