/*
 * Holds the compiled-in fillers as a constant array of descriptor pointers and answers lookups by
 * index or key from it. The optional rows depend on the AGG_PERF_HAVE_ macros, so indexes can
 * differ between builds while keys do not shift.
 */
#include "app/filler_table.h"

#include <cstdio>
#include <cstring>

#include "fillers/accumulation/accumulation_filler_kit.h"
#include "fillers/agg/agg_filler_kit.h"
#include "fillers/exact/exact_filler_kit.h"
#if AGG_PERF_HAVE_CAIRO
#include "fillers/cairo/cairo_filler_kit.h"
#endif
#if AGG_PERF_HAVE_QT
#include "fillers/qt/qt_filler_kit.h"
#endif
#if AGG_PERF_HAVE_FREETYPE
#include "fillers/freetype/freetype_filler_kit.h"
#endif
#if AGG_PERF_HAVE_LIBART
#include "fillers/libart/libart_filler_kit.h"
#endif
#if AGG_PERF_HAVE_STB
#include "fillers/stb/stb_filler_kit.h"
#endif

namespace {

const filler_descriptor* const table[] = {
    &agg_filler_descriptor,          &agg_clip_filler_descriptor,
#if AGG_PERF_HAVE_CAIRO
    &cairo_filler_descriptor,
#endif
#if AGG_PERF_HAVE_QT
    &qt_filler_descriptor,
#endif
#if AGG_PERF_HAVE_FREETYPE
    &freetype_filler_descriptor,
#endif
#if AGG_PERF_HAVE_LIBART
    &libart_filler_descriptor,
#endif
#if AGG_PERF_HAVE_STB
    &stb_filler_descriptor,
#endif
    &accumulation_filler_descriptor, &accumulation_exact_filler_descriptor,
    &exact_filler_descriptor,
};

} // namespace

const char reference_filler_key[] = "agg";

int32_t filler_table_size()
{
    return int32_t(sizeof table / sizeof table[0]);
}

// Index must lie in 0 to filler_table_size() - 1; it is not checked.
const filler_descriptor& filler_table_entry(int32_t index)
{
    return *table[index];
}

const filler_descriptor* find_filler(const char* key)
{
    // Exact, case-sensitive comparison; key must not be null.
    for (const filler_descriptor* d : table)
        if (std::strcmp(d->key, key) == 0) return d;
    return nullptr;
}

void filler_table_keys(char* out, std::size_t size)
{
    if (size == 0) return;
    out[0] = '\0';
    std::size_t used = 0;
    // snprintf returns the uncut length, so used can pass size, and the loop test then stops
    // before size - used wraps. With size 8, "agg" followed by ", abcdef" gives used = 11 and
    // leaves "agg, ab".
    for (int32_t i = 0; i < filler_table_size() && used < size; ++i) {
        const int n =
            std::snprintf(out + used, size - used, "%s%s", i ? ", " : "", table[i]->key);
        if (n < 0) break;
        used += std::size_t(n);
    }
}
