#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Assert.h"

namespace engine::detail {

// Where a record sits in one Registry; the record keeps it so that leaving costs O(1).
struct RegistrySlot {
    static constexpr uint32_t None = UINT32_MAX;
    uint32_t index = None;
    bool listed() const { return index != None; }
};

// A record the physics world owns, named by its index and the generation it had when handed out:
// an id kept past the record's release no longer matches.
struct RecordId {
    static constexpr uint32_t None = UINT32_MAX;
    uint32_t index = None;
    uint32_t generation = 0;
    bool valid() const { return index != None; }
};

// The records a physics world keeps in one list, in the order they came: Bullet is handed
// objects, pairs and constraints in that order, so it decides results and must survive removals.
// Removal is O(1): the last entry is popped, any other leaves a hole that Compact() closes in
// one ordered pass. Walks over items() happen after a Compact(); a record's slot is reached
// through the member pointer given at construction.
template <class T>
class Registry {
public:
    explicit Registry(RegistrySlot T::*slot) : _slot(slot) {}
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    void reserve(size_t n) { _items.reserve(n); }
    bool contains(const T& t) const { return (t.*_slot).listed(); }
    // True when no record is listed (holes do not count).
    bool empty() const { return _items.size() == _holes; }

    void Add(T& t) {
        RegistrySlot& s = t.*_slot;
        RUBBLE_ASSERT(!s.listed(), "a record added twice to one registry");
        s.index = static_cast<uint32_t>(_items.size());
        _items.push_back(&t);
    }

    void Remove(T& t) {
        RegistrySlot& s = t.*_slot;
        if (!s.listed()) return;
        RUBBLE_ASSERT(s.index < _items.size() && _items[s.index] == &t,
                      "a registry slot that does not match its record");
        if (s.index + 1 == _items.size()) {
            _items.pop_back();
            TrimHoles();
        } else {
            _items[s.index] = nullptr;
            ++_holes;
        }
        s.index = RegistrySlot::None;
    }

    // The last listed record, taken out; nullptr when none is left.
    T* PopBack() {
        if (_items.empty()) return nullptr;
        T* t = _items.back();
        Remove(*t);
        return t;
    }
    T* back() const { return _items.empty() ? nullptr : _items.back(); }

    void Compact() {
        if (_holes == 0) return;
        size_t kept = 0;
        for (T* t : _items)
            if (t) {
                (t->*_slot).index = static_cast<uint32_t>(kept);
                _items[kept++] = t;
            }
        _items.resize(kept);
        _holes = 0;
    }

    template <class Less>
    void Sort(Less less) {
        Compact();
        std::sort(_items.begin(), _items.end(), less);
        for (size_t i = 0; i < _items.size(); ++i)
            (_items[i]->*_slot).index = static_cast<uint32_t>(i);
    }

    void Clear() {
        for (T* t : _items)
            if (t) (t->*_slot).index = RegistrySlot::None;
        _items.clear();
        _holes = 0;
    }

    // The entries, holes included (nullptr) unless Compact() ran since the last removal.
    const std::vector<T*>& items() const { return _items; }
    size_t size() const { return _items.size(); }
    bool compact() const { return _holes == 0; }

private:
    void TrimHoles() {
        while (!_items.empty() && !_items.back()) {
            _items.pop_back();
            --_holes;
        }
    }

    RegistrySlot T::*_slot;
    std::vector<T*> _items;
    size_t _holes = 0;
};

}  // namespace engine::detail
