// filler_table: every filler this build can run, one row each, in the order
// listings show them. The report's --fillers, its help and errors,
// --list-fillers, the comparison's reference and the test rigs all read it;
// a filler whose library was not found when the build was configured has no
// row. The window program does not use it: it wires the AGG filler alone.
#ifndef APP_FILLER_TABLE_H
#define APP_FILLER_TABLE_H

#include <cstddef>
#include <cstdint>

#include "harness/filler_kit.h"

int32_t filler_table_size();
const filler_descriptor& filler_table_entry(int32_t index);

// The row with this key, or null.
const filler_descriptor* find_filler(const char* key);

// Comparisons give ratios to this filler when it ran: "agg".
extern const char reference_filler_key[];

// The keys in table order joined by ", " into out (cut to size); for help
// text and errors.
void filler_table_keys(char* out, std::size_t size);

#endif
