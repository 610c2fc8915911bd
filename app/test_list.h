// test_list: the tests a program runs, as one list of test definitions for
// build_test_suite: built-in polygon tests and drawings loaded from SVG
// files, in the order added. The adapter between scenes/ and the suite:
// fillers see polygons, colours and rules, never a scene.
//
// Calling order: add tests; then read definitions(), which stay valid until
// the next add. Ownership: the list owns every scene added and the records
// its definitions point into. Adding throws std::bad_alloc when memory runs
// out (callers report it).
#ifndef APP_TEST_LIST_H
#define APP_TEST_LIST_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "polygons/test_definition.h"
#include "scenes/svg_scene.h"

class test_list
{
public:
    // Built-in test index (0 to polygon_test_count - 1).
    void add_polygon_test(int32_t index);
    // A loaded drawing as one test named after its file; a name already in
    // the list gets " (2)", " (3)" ... so that every test has its own name.
    void add_scene(scene&& drawing);
    // A batch of the shape or text set (scenes/shape_set.h, text_set.h) as
    // one test named after it, set being "shapes" or "text" (static
    // storage) and size_px its size on the set's ladder.
    void add_shape_batch(scene&& batch, const char* set, int size_px);

    int32_t count() const { return int32_t(list.size()); }
    const test_definition* definitions() const { return list.data(); }
    const char* name(int32_t test) const { return list[size_t(test)].name; }
    // The drawing test t was made from; null for a built-in test or a batch.
    const scene* scene_of(int32_t test) const;
    // For a batch of the shape or text set: the shapes one run fills, its
    // set and its size [pixels]; 0, null and 0 for any other test.
    int32_t shapes_per_run(int32_t test) const;
    const char* batch_set(int32_t test) const;
    int batch_size_px(int32_t test) const;
    // rule_bit of every rule test t's shapes use.
    uint32_t rules(int32_t test) const;
    // True when the list is the six built-in tests in their order: the
    // programs then wire the test set exactly as without options.
    bool is_polygon_set() const;

private:
    // One drawing and the records build_test_suite reads from it.
    struct scene_test
    {
        scene drawing;
        std::string name;
        std::vector<const point_f*> contours; // per contour, into drawing
        std::vector<polygon_f> polygons;      // per shape
        std::vector<const polygon_f*> shapes; // per shape, into polygons
        std::vector<argb_color> colors;
        std::vector<fill_rule> rules;
        const char* set = nullptr; // a batch's set; null for a drawing
        int size_px = 0;
    };

    void add(std::unique_ptr<scene_test> t);
    const scene_test* batch(int32_t test) const;

    std::vector<test_definition> list;
    std::vector<int32_t> polygon_index;          // per test; -1 for a drawing
    std::vector<std::unique_ptr<scene_test>> scenes; // per test; null for a built-in
};

#endif
