// Test-only allocation failure injection.
//
// Linking alloc_fault replaces the nothrow forms of operator new and new[],
// the only allocations the system's own code makes. After
// alloc_fault_arm(k) the k-th such allocation (counting from 1) returns
// null; every other one succeeds. Allocations by the standard library, the
// test framework and AGG use the throwing forms and are not affected.
#ifndef TESTS_SUPPORT_ALLOC_FAULT_H
#define TESTS_SUPPORT_ALLOC_FAULT_H

#include <cstdint>

// Fail the k-th nothrow allocation from now on (k >= 1); 0 disarms.
void alloc_fault_arm(int64_t k);
void alloc_fault_disarm();
// Nothrow allocations made since the last arm or disarm.
int64_t alloc_fault_count();
// True once the armed allocation has been refused.
bool alloc_fault_fired();

#endif
