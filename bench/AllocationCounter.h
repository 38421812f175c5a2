#pragma once

// Counts heap allocations, so a benchmark can report allocations per frame. Include it from exactly
// one source file of a benchmark executable: it takes over malloc, calloc, realloc and the aligned
// forms for the whole process, so everything is counted: our code, operator new (which calls
// malloc), Bullet, SDL and the GL driver with its threads.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace bench {
inline std::atomic<long> g_allocations{0};
inline long Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
inline void CountAllocation() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace bench

// Definitions in the executable come before the C library's for every shared object.
extern "C" {
void* malloc(size_t n) {
    bench::CountAllocation();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    bench::CountAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    bench::CountAllocation();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    bench::CountAllocation();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    bench::CountAllocation();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    bench::CountAllocation();
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
