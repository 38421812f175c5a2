#pragma once

#include <type_traits>
#include <vector>

namespace game {

struct MiscExtensions {
    // Same count and the very same objects at every index (identity, not value equality).
    template <class T, class A>
    static bool IsSame(const std::vector<T, A>& a, const std::vector<T, A>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (Identity(a[i]) != Identity(b[i])) return false;
        return true;
    }

private:
    template <class T>
    static const void* Identity(const T& element) {
        if constexpr (std::is_pointer_v<T>)
            return element;
        else if constexpr (requires { element.get(); })
            return element.get();
        else if constexpr (requires { element.Get(); })
            return element.Get();
        else
            return &element;
    }
};

}  // namespace game
