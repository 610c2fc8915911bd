#include <gtest/gtest.h>

#include "harness/geometry.h"

namespace {

void expect_matrix(const matrix_f& m, const matrix_f& want)
{
    EXPECT_FLOAT_EQ(m.sx, want.sx);
    EXPECT_FLOAT_EQ(m.shy, want.shy);
    EXPECT_FLOAT_EQ(m.shx, want.shx);
    EXPECT_FLOAT_EQ(m.sy, want.sy);
    EXPECT_FLOAT_EQ(m.tx, want.tx);
    EXPECT_FLOAT_EQ(m.ty, want.ty);
}

TEST(matrix_f, default_is_identity)
{
    expect_matrix(matrix_f(), make_matrix(1, 0, 0, 1, 0, 0));
}

TEST(matrix_f, multiply_appends_the_other_transform)
{
    struct row
    {
        const char* name;
        matrix_f a, b, want;
    };
    const row rows[] = {
        // Translation then scale: the translation is scaled too.
        {"translate then scale", make_matrix(1, 0, 0, 1, 1, 0), make_matrix(2, 0, 0, 2, 0, 0),
         make_matrix(2, 0, 0, 2, 2, 0)},
        // Scale then translation: the translation is not scaled.
        {"scale then translate", make_matrix(2, 0, 0, 2, 0, 0), make_matrix(1, 0, 0, 1, 1, 0),
         make_matrix(2, 0, 0, 2, 1, 0)},
        {"identity leaves it", make_matrix(1.5f, 0.25f, -0.5f, 3, 7, -9), matrix_f(),
         make_matrix(1.5f, 0.25f, -0.5f, 3, 7, -9)},
        // (1,0) -> rotate 90 deg clockwise on screen (y down) -> (0,1), then +(3,4).
        {"rotate then translate", make_matrix(0, 1, -1, 0, 0, 0), make_matrix(1, 0, 0, 1, 3, 4),
         make_matrix(0, 1, -1, 0, 3, 4)},
        // Every element depends on several old ones: a general pair.
        {"general", make_matrix(1, 2, 3, 4, 5, 6), make_matrix(7, 8, 9, 10, 11, 12),
         make_matrix(1 * 7 + 2 * 9, 1 * 8 + 2 * 10, 3 * 7 + 4 * 9, 3 * 8 + 4 * 10,
              5 * 7 + 6 * 9 + 11, 5 * 8 + 6 * 10 + 12)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        matrix_f m = r.a;
        m.multiply(r.b);
        expect_matrix(m, r.want);
    }
}

} // namespace
