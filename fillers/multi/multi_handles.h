// multi_path and multi_paint: composite handles holding one handle per filler
// of a multi_shape_builder, in the builder's order.
//
// Made by multi_shape_builder, owned by the test_case that holds them. Each
// owns its parts and deletes every non-null part exactly once.
#ifndef FILLERS_MULTI_MULTI_HANDLES_H
#define FILLERS_MULTI_MULTI_HANDLES_H

#include <cstdint>

#include "harness/interfaces.h"

// Most fillers one composition can hold. Parts live in fixed arrays so
// unwrapping a handle is one indexed pointer load.
constexpr int32_t multi_max_parts = 12;

class multi_path final : public path_handle
{
public:
    multi_path() = default;
    multi_path(const multi_path&) = delete;
    multi_path& operator=(const multi_path&) = delete;
    ~multi_path() override
    {
        for (path_handle* p : parts) delete p;
    }

    path_handle* parts[multi_max_parts] = {};
};

class multi_paint final : public paint_handle
{
public:
    multi_paint() = default;
    multi_paint(const multi_paint&) = delete;
    multi_paint& operator=(const multi_paint&) = delete;
    ~multi_paint() override
    {
        for (paint_handle* p : parts) delete p;
    }

    paint_handle* parts[multi_max_parts] = {};
};

#endif
