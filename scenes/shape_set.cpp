#include "scenes/shape_set.h"

#include <chrono>
#include <cmath>
#include <string>

#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include "harness/seeded_random.h"
#include "scenes/scene_outline.h"

const int shape_set_sizes_px[shape_set_size_count] = {8, 16, 32, 64, 128, 256};
const int32_t shape_set_batch[shape_set_size_count] = {396, 186, 90, 42, 18, 12};

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr uint64_t shape_set_seed = 0x5eed0023u;
constexpr int kind_count = 6;

void add_point(scene_shape& s, double x, double y)
{
    s.points.push_back({float(x), float(y)});
}

// A rectangle of size x 0.6 size turned by a random angle about (cx, cy):
// its diagonal is 1.17 size, so it reaches at most 0.58 size from the centre.
void rotated_rectangle(seeded_random& random, double cx, double cy, double size,
                       scene_shape& s)
{
    const double angle = random.uniform(0, pi);
    const double c = std::cos(angle), n = std::sin(angle);
    const double hw = size * 0.5, hh = size * 0.3;
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (const auto& k : corners)
        add_point(s, cx + k[0] * c - k[1] * n, cy + k[0] * n + k[1] * c);
    s.contour_counts.push_back(4);
}

// vertices points anywhere in the size x size box: such a polygon crosses
// itself many times, so the two rules fill it differently.
void random_polygon(seeded_random& random, double cx, double cy, double size, int vertices,
                    scene_shape& s)
{
    for (int i = 0; i < vertices; ++i)
        add_point(s, cx + random.uniform(-0.5, 0.5) * size, cy + random.uniform(-0.5, 0.5) * size);
    s.contour_counts.push_back(vertices);
}

// size x 0.7 size with corners of radius size / 5 as cubic quarter circles,
// flattened as the SVG curves are.
void rounded_rectangle(double cx, double cy, double size, scene_shape& s)
{
    const double x0 = cx - size * 0.5, x1 = cx + size * 0.5;
    const double y0 = cy - size * 0.35, y1 = cy + size * 0.35;
    const double r = size * 0.2, k = r * 0.5522847498; // control distance of a quarter circle
    agg::path_storage path;
    path.move_to(x0 + r, y0);
    path.line_to(x1 - r, y0);
    path.curve4(x1 - r + k, y0, x1, y0 + r - k, x1, y0 + r);
    path.line_to(x1, y1 - r);
    path.curve4(x1, y1 - r + k, x1 - r + k, y1, x1 - r, y1);
    path.line_to(x0 + r, y1);
    path.curve4(x0 + r - k, y1, x0, y1 - r + k, x0, y1 - r);
    path.line_to(x0, y0 + r);
    path.curve4(x0, y0 + r - k, x0 + r - k, y0, x0 + r, y0);
    path.close_polygon();
    agg::trans_affine identity;
    outline_fill(path, identity, scene_max_vertices, s);
}

} // namespace

scene make_shape_scene(int size, int width, int height)
{
    const auto start = std::chrono::steady_clock::now();
    const double px = shape_set_sizes_px[size];
    scene out;
    out.name = "shapes " + std::to_string(shape_set_sizes_px[size]) + " px";
    // One seed per size: a batch does not change when another size's count does.
    seeded_random random(shape_set_seed + uint64_t(size));
    // Centres keep the box inside the image (the largest size still fits).
    const double margin = px * 0.6;
    out.shapes.resize(size_t(shape_set_batch[size]));
    for (size_t i = 0; i < out.shapes.size(); ++i) {
        scene_shape& s = out.shapes[i];
        const double cx = random.uniform(margin, width - margin);
        const double cy = random.uniform(margin, std::fmax(margin, height - margin));
        s.color = 0xff000000u | uint32_t(random.next() & 0xffffffu);
        s.rule = rule_non_zero;
        switch (i % kind_count) {
        case 0:
            rotated_rectangle(random, cx, cy, px, s);
            break;
        case 1:
        case 2:
            random_polygon(random, cx, cy, px, 10, s);
            s.rule = i % kind_count == 1 ? rule_even_odd : rule_non_zero;
            break;
        case 3:
        case 4:
            random_polygon(random, cx, cy, px, 40, s);
            s.rule = i % kind_count == 3 ? rule_even_odd : rule_non_zero;
            break;
        default:
            rounded_rectangle(cx, cy, px, s);
            break;
        }
        out.counts.vertices += int64_t(s.points.size());
    }
    out.counts.shapes = int64_t(out.shapes.size());
    out.load_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    return out;
}
