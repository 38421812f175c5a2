/*
 * Gives free-function access to the clock of the current world, so callers need no World
 * reference, but a world must exist. During a physics step deltaTime and time switch to the step's
 * values.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace engine::Time {
namespace {
Clock& C() {
    return World::Current().clock();
}
}  // namespace

float deltaTime() {
    const Clock& c = C();
    return c.inPhysicsStep ? c.fixedDeltaTime : c.deltaTime;
}
float fixedDeltaTime() {
    return C().fixedDeltaTime;
}
void SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN values are ignored: World::Step subtracts this step until the
    // accumulator is used up, which zero would never achieve.
    if (seconds > 0.0f) C().fixedDeltaTime = seconds;
}
float unscaledDeltaTime() {
    return C().unscaledDeltaTime;
}
float timeScale() {
    return C().timeScale;
}
void SetTimeScale(float scale) {
    // Zero freezes game time while the unscaled clock goes on.
    C().timeScale = scale < 0.0f ? 0.0f : scale;
}
float time() {
    const Clock& c = C();
    return static_cast<float>(c.inPhysicsStep ? c.fixedTime : c.time);
}
float fixedTime() {
    return static_cast<float>(C().fixedTime);
}
float unscaledTime() {
    return static_cast<float>(C().unscaledTime);
}
float realtimeSinceStartup() {
    return static_cast<float>(C().unscaledTime);
}
uint64_t frameCount() {
    return C().frameCount;
}
int targetFrameRate() {
    return C().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
    C().targetFrameRate = fps;
}
bool inPhysicsStep() {
    return C().inPhysicsStep;
}

}  // namespace engine::Time
