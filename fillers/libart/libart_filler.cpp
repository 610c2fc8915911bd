// libart's own transform and art_svp_render_aa with its steps blended here,
// clamped: the only render that draws right (libart's others wrap coverage round)
// and no slower. Calls tried, with figures: docs/fillers.md (libart).

#include "fillers/libart/libart_filler.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_svp_intersect.h>
#include <libart_lgpl/art_svp_render_aa.h>
#include <libart_lgpl/art_svp_vpath.h>
#include <libart_lgpl/art_vpath.h>

#include "fillers/libart/libart_polygon_path.h"
#include "fillers/libart/libart_render_target.h"
#include "harness/bgra_solid_paint.h"

namespace {

// Where the runs of one fill go: the rows of the image, the columns
// [x0, x1) that art_svp_render_aa was asked for, and the paint.
struct run_target
{
    uint8_t* pixels;
    int stride;
    int x0, x1;
    bgra_color color;
};

// Pixels [x, end) of row at the coverage running / 65536: libart starts each
// row at half a step (0x8000), so the shift rounds to the nearest level.
// Where libart's outline is inconsistent (polygon 3) the sum leaves 0..255;
// it is clamped there, where libart's own renderers wrap it around.
void blend_run(uint8_t* row, int x, int end, int running, const run_target& t)
{
    int c = running >> 16;
    if (c <= 0) return;
    if (c >= 255) {
        for (int j = x; j < end; ++j) std::memcpy(row + j * 4, &t.color.pixel, 4);
        return;
    }
    for (int j = x; j < end; ++j) blend_coverage(row + j * 4, t.color, unsigned(c));
}

// One row: the coverage is start up to the first step, then changes by
// each step's delta at its column, up to x1.
void blend_row(void* data, int y, int start, ArtSVPRenderAAStep* steps, int n_steps)
{
    const run_target& t = *static_cast<const run_target*>(data);
    uint8_t* row = t.pixels + ptrdiff_t(y) * t.stride;
    int running = start;
    int x = t.x0;
    for (int k = 0; k < n_steps; ++k) {
        int next = steps[k].x;
        if (next > t.x1) next = t.x1;
        if (next > x) {
            blend_run(row, x, next, running, t);
            x = next;
        }
        running += steps[k].delta;
    }
    if (t.x1 > x) blend_run(row, x, t.x1, running, t);
}

// a clamped to [low, high].
inline int clamp_to(double a, int low, int high)
{
    return a < low ? low : a > high ? high : int(a);
}

} // namespace

void libart_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                         fill_rule rule, const matrix_f& matrix)
{
    libart_render_target& t = static_cast<libart_render_target&>(target);
    const libart_polygon_path& p = static_cast<libart_polygon_path&>(path);
    const bgra_solid_paint& s = static_cast<bgra_solid_paint&>(paint);

    // libart's order of the six numbers is matrix_f's.
    const double affine[6] = {matrix.sx, matrix.shy, matrix.shx,
                              matrix.sy, matrix.tx,  matrix.ty};
    ArtVpath* device = art_vpath_affine_transform(p.vpath, affine);
    ArtSVP* sorted = art_svp_from_vpath(device);
    art_free(device);
    ArtSvpWriter* rewind = art_svp_writer_rewind_new(
        rule == rule_non_zero ? ART_WIND_RULE_NONZERO : ART_WIND_RULE_ODDEVEN);
    art_svp_intersector(sorted, rewind);
    art_svp_free(sorted);
    ArtSVP* outline = art_svp_writer_rewind_reap(rewind);

    // The render visits every row and column it is given: only the
    // outline's box, within the image.
    if (outline->n_segs > 0) {
        ArtDRect box = outline->segs[0].bbox;
        for (int i = 1; i < outline->n_segs; ++i) {
            const ArtDRect& b = outline->segs[i].bbox;
            if (b.x0 < box.x0) box.x0 = b.x0;
            if (b.y0 < box.y0) box.y0 = b.y0;
            if (b.x1 > box.x1) box.x1 = b.x1;
            if (b.y1 > box.y1) box.y1 = b.y1;
        }
        const int x0 = clamp_to(std::floor(box.x0), 0, t.width);
        const int x1 = clamp_to(std::ceil(box.x1), 0, t.width);
        const int y0 = clamp_to(std::floor(box.y0), 0, t.height);
        const int y1 = clamp_to(std::ceil(box.y1), 0, t.height);
        if (x0 < x1 && y0 < y1) {
            run_target runs = {t.pixels, t.stride, x0, x1, s.color};
            art_svp_render_aa(outline, x0, y0, x1, y1, blend_row, &runs);
        }
    }
    art_svp_free(outline);
}
