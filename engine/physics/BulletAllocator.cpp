#include "engine/physics/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace engine::detail {
namespace {

// Every block carries a 16-byte header holding its class (or LargeClass), which keeps 16-byte
// alignment for what Bullet puts in it.
constexpr size_t Header = 16;
constexpr size_t Granule = 16;
constexpr size_t ClassCount = 64;  // blocks up to 1 KiB are recycled
constexpr size_t LargeClass = ClassCount;

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* g_free[ClassCount] = {};

void* Allocate(size_t size) {
    const size_t cls = (size + Granule - 1) / Granule;
    if (cls < ClassCount) {
        char* block = nullptr;
        if (FreeBlock* f = g_free[cls]) {
            g_free[cls] = f->next;
            block = reinterpret_cast<char*>(f);
        } else {
            block = static_cast<char*>(std::malloc(Header + cls * Granule));
            if (!block) return nullptr;
        }
        *reinterpret_cast<size_t*>(block) = cls;
        return block + Header;
    }
    char* block = static_cast<char*>(std::malloc(Header + size));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = LargeClass;
    return block + Header;
}

void Free(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - Header;
    const size_t cls = *reinterpret_cast<size_t*>(block);
    if (cls >= ClassCount) {
        std::free(block);
        return;
    }
    auto* f = reinterpret_cast<FreeBlock*>(block);
    f->next = g_free[cls];
    g_free[cls] = f;
}

// Before main: a block Bullet took from another allocator must never come back through Free.
const bool g_installed = [] {
    btAlignedAllocSetCustom(Allocate, Free);
    return true;
}();

}  // namespace

void InstallBulletAllocator() {
    (void)g_installed;
}

}  // namespace engine::detail
