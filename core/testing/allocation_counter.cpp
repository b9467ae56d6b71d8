// Replacement global operator new and delete that count allocations.
#include "core/testing/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts in one shared atomic the requests that reach the plain and array forms of new. Both take
// their memory from malloc, so the delete forms must hand it back through free.
std::atomic<std::size_t> allocations{0};

void* counted_allocation(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would read as exhaustion here, so an empty request takes
    // one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
}  // namespace

namespace core::testing {
std::size_t allocation_count() {
    return allocations.load(std::memory_order_relaxed);
}
}  // namespace core::testing

void* operator new(std::size_t size) {
    return counted_allocation(size);
}
void* operator new[](std::size_t size) {
    return counted_allocation(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
