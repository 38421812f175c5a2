#pragma once

#include <memory>
#include <stack>
#include <stdexcept>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace game {

// Random picks and pops on lists and stacks. Randomness comes from the engine's generator; an
// empty list or an index outside it fails with std::out_of_range.
struct CollectionExtensions {
    template <class T, class A>
    static int GetRandomIndex(const std::vector<T, A>& list) {
        return engine::Random::Range(0, static_cast<int>(list.size()));
    }

    template <class T, class A>
    static const T& GetRandom(const std::vector<T, A>& list) {
        return list.at(GetRandomIndex(list));
    }
    template <class T, class A>
    static const T& GetRandom(const std::vector<T, A>& list, int& index) {
        index = GetRandomIndex(list);
        return list.at(index);
    }

    template <class T, class A>
    static T PopRandom(std::vector<T, A>& list) {
        return PopAt(list, GetRandomIndex(list));
    }

    template <class T, class A>
    static const T& Last(const std::vector<T, A>& list) {
        return list.at(list.size() - 1);
    }

    template <class T, class A>
    static T PopLast(std::vector<T, A>& list) {
        int index;
        return PopLast(list, index);
    }
    template <class T, class A>
    static T PopLast(std::vector<T, A>& list, int& index) {
        index = static_cast<int>(list.size()) - 1;
        return PopAt(list, index);
    }

    template <class T, class A>
    static T PopAt(std::vector<T, A>& list, int index) {
        if (index < 0 || static_cast<size_t>(index) >= list.size())
            throw std::out_of_range("PopAt: index outside the list");
        T value = std::move(list[index]);
        list.erase(list.begin() + index);
        return value;
    }

    // Pops the top into `value` and gives true; on an empty stack sets `value` to its default.
    template <class T, class C>
    static bool TryPop(std::stack<T, C>& stack, T& value) {
        if (stack.empty()) {
            value = T{};
            return false;
        }
        value = std::move(stack.top());
        stack.pop();
        return true;
    }
    // A vector used as a stack: its back is the top.
    template <class T, class A>
    static bool TryPop(std::vector<T, A>& stack, T& value) {
        if (stack.empty()) {
            value = T{};
            return false;
        }
        value = std::move(stack.back());
        stack.pop_back();
        return true;
    }
};

}  // namespace game
