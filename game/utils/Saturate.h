#pragma once

#include <climits>
#include <cmath>

// Whole-number arithmetic on values that come from saves and tuning: it stops at the ends of int
// instead of wrapping (signed overflow is undefined, and a wrapped cash, capacity or level
// counter turns into its opposite).
namespace game {

inline int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

inline int SaturatingMultiply(int a, int b) {
    const long long product = static_cast<long long>(a) * b;
    return product > INT_MAX ? INT_MAX : product < INT_MIN ? INT_MIN : static_cast<int>(product);
}

// A float as a whole number, towards zero; beyond int the conversion is undefined, so it stops
// at the ends, and NaN counts as 0.
inline int SaturatingInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace game
