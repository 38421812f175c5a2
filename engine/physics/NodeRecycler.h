#pragma once

// Recycles the nodes of node-based containers (maps whose entries come and go every step): a
// freed node waits on a free list for the next one of its size, so a map stops reaching the
// heap once it has met its peak. Larger blocks (a map's buckets) go to the heap as usual. The
// recycler must outlive every container using it. Single-threaded, like the physics step.

#include <cstddef>
#include <new>

namespace engine {

class NodeRecycler {
public:
    NodeRecycler() = default;
    NodeRecycler(const NodeRecycler&) = delete;
    NodeRecycler& operator=(const NodeRecycler&) = delete;
    ~NodeRecycler() {
        for (List& list : _lists)
            while (list.head) {
                Free* next = list.head->next;
                ::operator delete(list.head);
                list.head = next;
            }
    }

    void* Take(size_t size) {
        if (List* list = ListFor(size); list && list->head) {
            Free* node = list->head;
            list->head = node->next;
            return node;
        }
        return ::operator new(size < sizeof(Free) ? sizeof(Free) : size);
    }
    void Give(void* p, size_t size) {
        List* list = ListFor(size);
        if (!list) {
            ::operator delete(p);
            return;
        }
        Free* node = static_cast<Free*>(p);
        node->next = list->head;
        list->head = node;
    }

private:
    struct Free {
        Free* next;
    };
    struct List {
        size_t size = 0;
        Free* head = nullptr;
    };
    // A few node sizes at most: one list each, taken by the first size that asks.
    List* ListFor(size_t size) {
        for (List& list : _lists) {
            if (list.size == size) return &list;
            if (list.size == 0) {
                list.size = size;
                return &list;
            }
        }
        return nullptr;
    }
    List _lists[4];
};

// A standard allocator over a NodeRecycler: single nodes are recycled, arrays are not.
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    NodeRecycler* recycler;

    explicit RecyclingAllocator(NodeRecycler& r) noexcept : recycler(&r) {}
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>& other) noexcept : recycler(other.recycler) {}

    T* allocate(size_t n) {
        if (n == 1) return static_cast<T*>(recycler->Take(sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n == 1)
            recycler->Give(p, sizeof(T));
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const RecyclingAllocator<U>& other) const noexcept {
        return recycler == other.recycler;
    }
};

}  // namespace engine
