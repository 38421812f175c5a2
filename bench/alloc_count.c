// Counts every heap allocation of a process, for measuring allocations per frame from outside:
//
//   LD_PRELOAD=build/release/bench/liballoc_count.so build/release/app/rubble ...
//
// At exit it prints to stderr the allocations made (malloc, calloc, realloc, the aligned forms;
// operator new goes through malloc) and, when the program presents frames through
// SDL_GL_SwapWindow, those made between the presents after the first ALLOC_COUNT_SKIP (default
// 120) frames: the steady frames. ALLOC_COUNT_TRACE=N prints the call stacks of the first N
// allocations in steady frames. Headless runs have no presents: compare the totals of two runs of
// different lengths.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

static atomic_long g_total;
static atomic_long g_steady;   // in steady frames
static atomic_long g_frames;   // presents seen
static long g_skip = 120;
static long g_firstSteady = -1;  // frame count when steady counting began
static long g_committed;         // steady allocations up to the last present
static long g_lastFrame;         // the last present counted
static atomic_long g_traceLeft;
static __thread int t_inTrace;

static void Count(void) {
    atomic_fetch_add_explicit(&g_total, 1, memory_order_relaxed);
    if (g_firstSteady < 0) return;
    atomic_fetch_add_explicit(&g_steady, 1, memory_order_relaxed);
    if (t_inTrace || atomic_load_explicit(&g_traceLeft, memory_order_relaxed) <= 0) return;
    if (atomic_fetch_sub(&g_traceLeft, 1) <= 0) return;
    t_inTrace = 1;
    void* frames[32];
    const int n = backtrace(frames, 32);
    char header[64];
    const int len = snprintf(header, sizeof header, "-- allocation in frame %ld\n",
                             atomic_load(&g_frames));
    if (len > 0 && write(2, header, (size_t)len) < 0) t_inTrace = 0;
    backtrace_symbols_fd(frames, n, 2);
    t_inTrace = 0;
}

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
void* valloc(size_t n) {
    Count();
    return __libc_memalign((size_t)sysconf(_SC_PAGESIZE), n);
}

typedef void (*SwapFn)(void*);
void SDL_GL_SwapWindow(void* window) {
    static SwapFn next;
    if (!next) next = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (next) next(window);
    const long f = atomic_fetch_add(&g_frames, 1) + 1;
    if (f == g_skip) g_firstSteady = f;
    // What comes after the last present (shutting down) belongs to no frame.
    if (g_firstSteady >= 0) {
        g_committed = atomic_load(&g_steady);
        g_lastFrame = f;
    }
}

__attribute__((constructor)) static void Start(void) {
    const char* skip = getenv("ALLOC_COUNT_SKIP");
    if (skip) g_skip = atol(skip);
    const char* trace = getenv("ALLOC_COUNT_TRACE");
    if (trace) atomic_store(&g_traceLeft, atol(trace));
    if (trace) {
        // Loads what backtrace needs now rather than inside a counted frame.
        void* f[1];
        backtrace(f, 1);
    }
}

__attribute__((destructor)) static void Stop(void) {
    const long frames = atomic_load(&g_frames);
    fprintf(stderr, "alloc_count: %ld allocations", atomic_load(&g_total));
    if (g_firstSteady >= 0 && g_lastFrame > g_firstSteady) {
        const long steadyFrames = g_lastFrame - g_firstSteady;
        fprintf(stderr, "; %ld frames presented, %ld steady with %ld allocations (%.2f a frame)",
                frames, steadyFrames, g_committed, (double)g_committed / (double)steadyFrames);
    } else if (frames > 0) {
        fprintf(stderr, "; %ld frames presented, none steady (ALLOC_COUNT_SKIP=%ld)", frames,
                g_skip);
    }
    fprintf(stderr, "\n");
}
