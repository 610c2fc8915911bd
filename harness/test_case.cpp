/*
 * Builds a test's parallel arrays of paths, paints and rules through a filler's shape builder,
 * then replays them in index order on execute. build_test_case holds everything it makes until the
 * finished test_case takes over the arrays, and the destructor frees them from then on. When an
 * allocation or handle fails, the handles and arrays made so far are freed and null is returned.
 */
#include "harness/test_case.h"

#include <new>

test_case::~test_case()
{
    for (int32_t i = 0; i < shape_count; ++i) {
        delete paths[i];
        delete paints[i];
    }
    delete[] paths;
    delete[] paints;
    delete[] rules;
}

void test_case::execute(filler& f, render_target& target, const matrix_f& matrix) const
{
    for (int32_t i = 0; i < shape_count; ++i)
        f.fill(target, *paths[i], *paints[i], rules[i], matrix);
    target.flush();
}

namespace {

// Frees the arrays alone, so handles stored in them must be deleted first. Null arguments are
// fine: delete[] ignores them.
void release_arrays(path_handle** paths, paint_handle** paints, fill_rule* rules)
{
    delete[] paths;
    delete[] paints;
    delete[] rules;
}

// Deletes the handles of shapes [0, n), each exactly once.
void delete_handles(path_handle** paths, paint_handle** paints, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        delete paths[i];
        delete paints[i];
    }
}

} // namespace

test_case* build_test_case(shape_builder& builder, const polygon_f* const* polygons,
                           const argb_color* colors, const fill_rule* rules,
                           int32_t count)
{
    // A negative count builds an empty test rather than a negative-size
    // allocation.
    const int32_t n = count > 0 ? count : 0;
    path_handle** paths = new (std::nothrow) path_handle*[n];
    paint_handle** paints = new (std::nothrow) paint_handle*[n];
    fill_rule* rule_copy = new (std::nothrow) fill_rule[n];
    if (!paths || !paints || !rule_copy) {
        release_arrays(paths, paints, rule_copy);
        return nullptr;
    }

    builder.begin();
    for (int32_t i = 0; i < n; ++i) {
        paths[i] = builder.create_path(*polygons[i]);
        paints[i] = builder.create_paint(colors[i]);
        if (!paths[i] || !paints[i]) {
            // Shape i may be half made, so i + 1 includes it: a failure at i = 2 covers indices 0
            // to 2, and deleting the null handle does nothing. Later entries are still
            // uninitialized and must not be deleted.
            delete_handles(paths, paints, i + 1);
            release_arrays(paths, paints, rule_copy);
            return nullptr;
        }
        rule_copy[i] = rules[i];
    }
    builder.end();

    test_case* tc = new (std::nothrow) test_case;
    if (!tc) {
        delete_handles(paths, paints, n);
        release_arrays(paths, paints, rule_copy);
        return nullptr;
    }
    tc->shape_count = n;
    tc->paths = paths;
    tc->paints = paints;
    tc->rules = rule_copy;
    return tc;
}
