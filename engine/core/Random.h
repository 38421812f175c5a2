#pragma once

#include <cstdint>

namespace engine {

// Process-wide seedable random numbers, deterministic for a given seed.
namespace Random {

void InitState(uint32_t seed);
// Uniform in [0, 1], both ends included.
float Value();
// Uniform integer in [min, max); min when the range is empty.
int Range(int min, int max);
// Uniform float in [min, max], both ends included.
float Range(float min, float max);

}  // namespace Random
}  // namespace engine
