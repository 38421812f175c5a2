#pragma once

#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "engine/core/Core.h"
#include "game/object_pool/CloneOf.h"

namespace game {

// A list of scene components that grows on demand: an index past its end clones element 0
// (under element 0's parent, at its local placement) until the index exists.
template <class T>
class AutoExpandableList {
public:
    AutoExpandableList() = default;
    template <class Range>
    explicit AutoExpandableList(const Range& elements) {
        for (auto* element : elements)
            list.emplace_back(element);
    }
    AutoExpandableList(std::initializer_list<T*> elements) {
        for (T* element : elements)
            list.emplace_back(element);
    }

    // Raised for each clone before it joins the list.
    engine::Event<T*> OnSpawn;

    const std::vector<engine::ObjPtr<T>>& List() const { return list; }
    int Count() const { return static_cast<int>(list.size()); }

    // Reads and writes: the list first grows to hold `index`.
    engine::ObjPtr<T>& operator[](int index) {
        PopulateTo(index);
        return list[static_cast<size_t>(index)];
    }

    // Grows the list until it has an element at `index`. A negative index, or growth of a list
    // without a live element 0, fails with std::out_of_range.
    void PopulateTo(int index) {
        if (index < 0) throw std::out_of_range("AutoExpandableList: negative index");
        if (static_cast<size_t>(index) < list.size()) return;
        T* original = list.empty() ? nullptr : list[0].Get();
        if (!original) throw std::out_of_range("AutoExpandableList: no element 0 to clone");
        engine::Transform* parent = original->transform().parent();
        while (static_cast<size_t>(index) >= list.size()) {
            engine::SceneObject& copy =
                original->world().Instantiate(original->sceneObject(), parent);
            T* clone = CorrespondingComponent<T>(*original, copy);
            OnSpawn.Raise(clone);
            list.emplace_back(clone);
        }
    }

    // Shows the first `lenght` elements and hides the others; nothing is removed.
    void Trim(int lenght) {
        for (size_t i = 0; i < list.size(); ++i)
            if (T* element = list[i].Get())
                element->sceneObject().SetActive(static_cast<int>(i) < lenght);
    }

private:
    std::vector<engine::ObjPtr<T>> list;
};

}  // namespace game
