#pragma once

#include "engine/data/Fields.h"

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The project-wide default: every tween that sets no ease uses it. Out-quadratic starts briskly
// and settles softly, which reads well for slides, pops and turns alike.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1] (0 at 0, 1 at 1; back and elastic overshoot in between).
float Evaluate(Ease ease, float t);

template <>
struct EnumNames<Ease> {
    static constexpr std::pair<const char*, int> values[] = {
        {"Linear", 0},      {"InQuad", 1},     {"OutQuad", 2},      {"InOutQuad", 3},
        {"InCubic", 4},     {"OutCubic", 5},   {"InOutCubic", 6},   {"InQuart", 7},
        {"OutQuart", 8},    {"InOutQuart", 9}, {"InQuint", 10},     {"OutQuint", 11},
        {"InOutQuint", 12}, {"InSine", 13},    {"OutSine", 14},     {"InOutSine", 15},
        {"InExpo", 16},     {"OutExpo", 17},   {"InOutExpo", 18},   {"InCirc", 19},
        {"OutCirc", 20},    {"InOutCirc", 21}, {"InBack", 22},      {"OutBack", 23},
        {"InOutBack", 24},  {"InElastic", 25}, {"OutElastic", 26},  {"InOutElastic", 27},
        {"InBounce", 28},   {"OutBounce", 29}, {"InOutBounce", 30},
    };
};

}  // namespace engine
