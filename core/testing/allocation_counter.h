// Counts heap allocations made through operator new, for tests that show a path allocates
// nothing. Linking this replaces the global operator new and delete of the test program.
#pragma once

#include <cstddef>

namespace core::testing {

// Allocations of every thread of the program.
std::size_t allocation_count();
// Allocations of the calling thread alone, so that a benchmark counts what its measured loop
// allocates and not what a thread beside it does meanwhile.
std::size_t thread_allocation_count();

}  // namespace core::testing
