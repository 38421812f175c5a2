/*
 * Keeps the table that weak handles are checked against. Constructing an object claims a slot,
 * destroying it gives the slot back, and a lookup succeeds only while the generation matches and
 * an object is present.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct HandleTable {
    // Slot 0 is never handed out, so a default handle is always empty.
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeSlots;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

namespace detail {

bool HandleAlive(uint32_t index, uint32_t generation) {
    const auto& slots = Table().slots;
    return index != 0 && index < slots.size() && slots[index].generation == generation &&
           slots[index].object != nullptr;
}

Object* HandleTarget(uint32_t index, uint32_t generation) {
    return HandleAlive(index, generation) ? Table().slots[index].object : nullptr;
}

}  // namespace detail

Object::Object() {
    auto& t = Table();
    if (!t.freeSlots.empty()) {
        _handleIndex = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        _handleIndex = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    // Taken after the push, since growing the vector would invalidate an earlier reference.
    Slot& s = t.slots[_handleIndex];
    s.object = this;
    _handleGeneration = s.generation;
}

Object::Object(const Object&) : Object() {}

Object::~Object() {
    auto& t = Table();
    Slot& s = t.slots[_handleIndex];
    s.object = nullptr;
    // Makes old handles fail even after reuse: one holding slot 5, generation 1 no longer matches
    // once the slot reaches 2.
    ++s.generation;
    t.freeSlots.push_back(_handleIndex);
}

}  // namespace engine
