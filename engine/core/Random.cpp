#include "engine/core/Random.h"

#include <random>

#include "engine/core/ProcessState.h"

namespace engine::Random {
namespace {
struct Generator {
    std::mt19937 engine{5489u};
};
std::mt19937& Engine() {
    return ProcessWide<Generator>().engine;
}
}  // namespace

void InitState(uint32_t seed) {
    Engine().seed(seed);
}

float Value() {
    // Dividing by the largest draw makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(Engine()()) / 4294967295.0);
}

int Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Rejection sampling keeps the draw unbiased.
    uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    uint32_t r;
    do {
        r = Engine()();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + r % span);
}

float Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace engine::Random
