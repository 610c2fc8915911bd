#include "tools/polygon_stats_data_sets.h"

#include <dlfcn.h>
#include <link.h>

#include "polygons/polygon_data.h"

const data_set data_sets[data_set_count] = {
    {1, "polygon_1_points", polygon_1_points, 1317},
    {2, "polygon_2_points", polygon_2_points, 15444},
    {3, "polygon_3_points", polygon_3_points, 102138},
};

int64_t stored_vertex_count(const point_f* points)
{
    // The arrays are declared without a bound, so their size is known only
    // to the linker: the symbol's st_size is the definition's byte count.
    Dl_info info;
    void* entry = nullptr;
    if (!dladdr1(static_cast<const void*>(points), &info, &entry, RTLD_DL_SYMENT))
        return -1;
    const ElfW(Sym)* symbol = static_cast<const ElfW(Sym)*>(entry);
    if (
        !symbol || info.dli_saddr != static_cast<const void*>(points))
        return -1;
    return int64_t(symbol->st_size / sizeof(point_f));
}
