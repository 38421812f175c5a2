#include "tests/HeapCalls.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define RUBBLE_COUNT_HEAP 0
#else
#define RUBBLE_COUNT_HEAP 1
#endif

namespace {
thread_local bool t_counting = false;
thread_local long t_calls = 0;

inline void Count() {
    if (t_counting) ++t_calls;
}
}  // namespace

#if RUBBLE_COUNT_HEAP
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

// Definitions in the executable come before the C library's for every shared object.
void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    Count();
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif

namespace test {

bool HeapCallsCounted() {
    return RUBBLE_COUNT_HEAP != 0;
}

HeapCallCount::HeapCallCount() {
    t_calls = 0;
    t_counting = true;
}

HeapCallCount::~HeapCallCount() {
    t_counting = false;
}

long HeapCallCount::calls() const {
    return t_calls;
}

}  // namespace test
