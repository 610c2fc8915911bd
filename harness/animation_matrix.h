// The matrix of one animation frame, as the suite composes it for every run.
//
// Units: image pixels (x right, y down) for pivot and offset, radians for
// angle, a plain factor for scale.
#ifndef HARNESS_ANIMATION_MATRIX_H
#define HARNESS_ANIMATION_MATRIX_H

#include "harness/geometry.h"

// Turn by angle about pivot, shift by offset, then scale by scale about the
// origin (the offset is scaled too). Composed with matrix_f::multiply, with
// sin and cos evaluated in double and rounded to float, so that anything
// that needs the suite's matrix gets the same floats by calling this.
matrix_f animation_matrix(point_f pivot, point_f offset, float angle, float scale);

#endif
