#include "engine/core/Routine.h"

#include <new>

namespace engine {
namespace {

// Freed routine frames by size, in steps of 64 bytes up to 2 KiB; larger frames go to the heap.
// Routines run on the main thread only. The sanitizer build keeps every frame on the heap, where
// a use after the end is caught.
constexpr std::size_t Step = 64;
constexpr std::size_t Classes = 32;

struct FreeFrame {
    FreeFrame* next;
};

FreeFrame*& FreeList(std::size_t k) {
    static FreeFrame* lists[Classes] = {};
    return lists[k];
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t k = (size + Step - 1) / Step;
    if (!Pooled || k >= Classes) return ::operator new(size);
    if (FreeFrame* f = FreeList(k)) {
        FreeList(k) = f->next;
        return f;
    }
    return ::operator new(k* Step);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t k = (size + Step - 1) / Step;
    if (!Pooled || k >= Classes) return ::operator delete(frame);
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = FreeList(k);
    FreeList(k) = f;
}

}  // namespace engine
