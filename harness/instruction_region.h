// Marks the fill inside the suite's timed region for valgrind's callgrind,
// so that an instruction count covers the fills alone.
//
// Calling order: begin_counted_fill just after the first wall-clock reading,
// end_counted_fill just before the second. Callgrind must start with
// collection off (--collect-atstart=no): each call toggles it. Outside
// valgrind each is a handful of register instructions that do nothing;
// built without valgrind's headers, nothing at all.
#ifndef HARNESS_INSTRUCTION_REGION_H
#define HARNESS_INSTRUCTION_REGION_H

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define HARNESS_HAS_CALLGRIND 1
#endif
#endif

inline void begin_counted_fill()
{
#ifdef HARNESS_HAS_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

inline void end_counted_fill()
{
#ifdef HARNESS_HAS_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

#endif
