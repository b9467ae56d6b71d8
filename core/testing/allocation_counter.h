// Counts heap allocations made through operator new, for tests that show a path allocates
// nothing. Linking this replaces the global operator new and delete of the test program.
#pragma once

#include <cstddef>

namespace core::testing {

std::size_t allocation_count();

}  // namespace core::testing
