/*
 * Keeps three parallel vectors, indexed by test, that must grow together: the definition, the
 * built-in index and the owned record. Both public scene functions fill a heap record and hand it
 * to add(), which derives the pointer tables and appends. The queries tell the kinds of test apart
 * by whether the record and its set are null.
 */
#include "app/test_list.h"

#include <utility>

#include "polygons/polygon_test_set.h"

void test_list::add_polygon_test(int32_t index)
{
    // Reserving in all three vectors first means that running out of memory throws before any has
    // grown, so their lengths stay equal.
    list.reserve(list.size() + 1);
    polygon_index.reserve(list.size() + 1);
    scenes.reserve(list.size() + 1);
    list.push_back(polygon_test_definitions()[index]);
    polygon_index.push_back(index);
    scenes.emplace_back();
}

void test_list::add_scene(scene&& drawing)
{
    std::unique_ptr<scene_test> t(new scene_test);
    t->drawing = std::move(drawing);
    add(std::move(t));
}

void test_list::add_shape_batch(scene&& batch, const char* set, int size_px)
{
    std::unique_ptr<scene_test> t(new scene_test);
    t->drawing = std::move(batch);
    // Only the pointer is kept. Being non-null, it is what marks the record as a batch.
    t->set = set;
    t->size_px = size_px;
    add(std::move(t));
}

void test_list::add(std::unique_ptr<scene_test> t)
{
    t->name = t->drawing.name;
    // The suffix goes on the drawing's own name each time: with "a" and "a (2)" listed, a third
    // "a" becomes "a (3)".
    for (int copy = 2;; ++copy) {
        bool taken = false;
        for (const test_definition& d : list) taken = taken || t->name == d.name;
        if (!taken) break;
        t->name = t->drawing.name + " (" + std::to_string(copy) + ")";
    }
    const std::vector<scene_shape>& shapes = t->drawing.shapes;
    size_t contour_total = 0;
    for (const scene_shape& s : shapes) contour_total += s.contour_counts.size();
    // Sized once: the records point into each other.
    t->contours.reserve(contour_total);
    t->polygons.reserve(shapes.size());
    for (const scene_shape& s : shapes) {
        // A shape's contours lie end to end in points: counts 4 and 3 give pointers to points 0
        // and 4.
        const point_f* p = s.points.data();
        const size_t first = t->contours.size();
        for (int32_t n : s.contour_counts) {
            t->contours.push_back(p);
            p += n;
        }
        t->polygons.push_back({t->contours.data() + first, s.contour_counts.data(),
                               int32_t(s.contour_counts.size())});
        t->colors.push_back(s.color);
        t->rules.push_back(s.rule);
    }
    // Taken only after polygons is complete, so the addresses are final.
    for (const polygon_f& p : t->polygons) t->shapes.push_back(&p);

    // These pointers stay valid when t moves into scenes, since only the unique_ptr moves and the
    // record keeps its address.
    const test_definition d = {t->name.c_str(), t->shapes.data(), t->colors.data(),
                               t->rules.data(), int32_t(shapes.size())};
    list.reserve(list.size() + 1);
    polygon_index.reserve(list.size() + 1);
    scenes.reserve(list.size() + 1);
    list.push_back(d);
    polygon_index.push_back(-1);
    scenes.push_back(std::move(t));
}

const scene* test_list::scene_of(int32_t test) const
{
    const scene_test* t = scenes[size_t(test)].get();
    return t && !t->set ? &t->drawing : nullptr;
}

const test_list::scene_test* test_list::batch(int32_t test) const
{
    const scene_test* t = scenes[size_t(test)].get();
    return t && t->set ? t : nullptr;
}

int32_t test_list::shapes_per_run(int32_t test) const
{
    return batch(test) ? list[size_t(test)].shape_count : 0;
}

const char* test_list::batch_set(int32_t test) const
{
    return batch(test) ? batch(test)->set : nullptr;
}

int test_list::batch_size_px(int32_t test) const
{
    return batch(test) ? batch(test)->size_px : 0;
}

uint32_t test_list::rules(int32_t test) const
{
    return test_definition_rules(list[size_t(test)]);
}

bool test_list::is_polygon_set() const
{
    if (count() != polygon_test_count) return false;
    // A drawing or batch holds -1 here and so can never match its position.
    for (int32_t t = 0; t < count(); ++t)
        if (polygon_index[size_t(t)] != t) return false;
    return true;
}
