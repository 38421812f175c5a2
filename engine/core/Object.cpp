#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/ProcessState.h"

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

// Every object alive when the check runs: between tests, none should be.
void ReportLiveObjects(std::vector<ProcessState::Leak>& leaks);

HandleTable& Table() {
    static HandleTable* const table = [] {
        static HandleTable t;
        ProcessState::AddLeakCheck(ReportLiveObjects);
        return &t;
    }();
    return *table;
}

void ReportLiveObjects(std::vector<ProcessState::Leak>& leaks) {
    const auto& slots = Table().slots;
    for (size_t i = 1; i < slots.size(); ++i)
        if (slots[i].object)
            leaks.push_back(
                {(uint64_t{slots[i].generation} << 32) | i, slots[i].object->Describe()});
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

std::string Object::Describe() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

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
