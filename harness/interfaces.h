// The five interfaces through which a filler plugs into the harness.
//
// Calling order: once, before any timing, the application builds every test
// through a filler's shape_builder (begin, create_path / create_paint per
// shape, end), which turns float polygons and ARGB words into the filler's
// own path and paint objects. During the benchmark each timed run calls
// filler::fill once per shape and then render_target::flush once. Whatever a
// filler does in fill and flush is measured; what it prepares in its builder
// is not.
//
// Ownership: handles belong to the test_case that stores them and are
// deleted through their virtual destructors; fillers belong to the
// benchmark_suite; builders and render targets belong to the application and
// are deleted as their concrete types (hence no public virtual destructor).
#ifndef HARNESS_INTERFACES_H
#define HARNESS_INTERFACES_H

#include "harness/geometry.h"

// Opaque, filler-specific path: the harness only stores, passes, deletes it.
class path_handle
{
public:
    virtual ~path_handle() {}
};

// Opaque, filler-specific paint.
class paint_handle
{
public:
    virtual ~paint_handle() {}
};

// Where a filler draws. flush is called once at the end of every timed run,
// still inside the timed region, and in place of a run once the suite has
// finished: work a filler defers past fill belongs here.
class render_target
{
public:
    virtual void flush() = 0;

protected:
    ~render_target() {}
};

// Converts harness polygons and colours into a filler's own objects.
// create_path must copy what it needs: the polygon_f and its arrays are
// reused by the caller right after the call. Both create operations return
// a new object owned by the caller, or null when memory is exhausted.
class shape_builder
{
public:
    virtual void begin() = 0;
    virtual path_handle* create_path(const polygon_f& polygon) = 0;
    virtual paint_handle* create_paint(argb_color color) = 0;
    virtual void end() = 0;

protected:
    ~shape_builder() {}
};

// Draws one path, every vertex transformed by matrix, with one paint under
// one rule into the target. Handles come only from the filler's own builder
// and the target is the one made for it, so a filler may treat them as its
// concrete types without checking. The matrix is valid only during the call.
class filler
{
public:
    virtual ~filler() {}
    virtual void fill(render_target& target, path_handle& path, paint_handle& paint,
                      fill_rule rule, const matrix_f& matrix) = 0;
};

#endif
