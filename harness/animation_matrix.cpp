/*
 * Builds the frame's transform by appending elementary matrices with multiply, so a point passes
 * through the steps in the order written.
 */
#include "harness/animation_matrix.h"

#include <cmath>

matrix_f animation_matrix(point_f pivot, point_f offset, float angle, float scale)
{
    matrix_f m;
    m.tx = -pivot.x;
    m.ty = -pivot.y;

    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    matrix_f rotation;
    rotation.sx = c;
    rotation.shy = s;
    rotation.shx = -s;
    rotation.sy = c;
    m.multiply(rotation);

    matrix_f to_pivot;
    to_pivot.tx = pivot.x;
    to_pivot.ty = pivot.y;
    m.multiply(to_pivot);

    matrix_f shift;
    shift.tx = offset.x;
    shift.ty = offset.y;
    m.multiply(shift);

    // Scaling last multiplies the translation too: pivot 0, offset 5 and scale 2 give a
    // translation of 10.
    matrix_f scaling;
    scaling.sx = scale;
    scaling.sy = scale;
    m.multiply(scaling);
    return m;
}
