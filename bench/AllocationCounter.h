#pragma once

// Counts heap allocations, so a benchmark can report allocations per frame. Include it from exactly
// one source file of a benchmark executable: it replaces the global allocator of that program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> g_allocations{0};
inline long Allocations() {
    return g_allocations.load();
}
}  // namespace bench

// Counting replacements of the global allocator: malloc and free underneath on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    ++bench::g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
