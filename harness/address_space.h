// address_space_left: whether a block of the given size could still be
// mapped now, under the process's limit on its address space (RLIMIT_AS).
//
// Some libraries do not survive an allocation refused inside their fill:
// they crash in their own recovery. Asked outside the timed region, before
// such a fill, this turns a tight limit into a clean "out of memory"
// instead. The block is mapped without access and unmapped at once: no page
// is touched and nothing is kept.
#ifndef HARNESS_ADDRESS_SPACE_H
#define HARNESS_ADDRESS_SPACE_H

#include <cstddef>

bool address_space_left(std::size_t bytes);

#endif
