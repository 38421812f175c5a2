#pragma once

#include <cstdint>

namespace engine {

// The world's clocks. Game time is scaled by timeScale; real time is not.
struct Clock {
    double time = 0.0;          // game clock at the start of this frame
    double fixedTime = 0.0;     // game clock of the current physics step
    double unscaledTime = 0.0;  // real clock at the start of this frame
    float deltaTime = 0.0f;     // scaled frame duration
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a frame never advances game time by more
    // A frame takes at most this many physics steps (0: no cap; the game sets one). A long frame
    // then advances the game by only those steps: it slows down instead of stepping more and
    // making the next frame longer still.
    int maximumPhysicsSteps = 0;
    // A frame's physics stops stepping once the next step would take it past this much real
    // time (0: no budget), after at least one step: expensive steps make the game slow down
    // rather than the frames grow long. Only for frames of measured length: with a fixed frame
    // time the steps must not depend on the machine.
    double physicsBudgetSeconds = 0.0;
    // The real clock the budget is read from, in seconds; null: the steady clock.
    double (*realClock)() = nullptr;
    uint64_t cappedFrames = 0;  // frames the cap or the budget slowed down
    double droppedTime = 0.0;   // game time they lost
    int targetFrameRate = -1;   // -1: as fast as the display allows
    uint64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    bool inPhysicsStep = false;
    double accumulator = 0.0;
};

// Static accessors of the current world's clock (a world is current while it steps). Inside a
// physics step, deltaTime is the physics step duration and time is the step's time.
namespace Time {
float deltaTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float unscaledDeltaTime();
float timeScale();
void SetTimeScale(float scale);
float time();
float fixedTime();
float unscaledTime();
// Real time since the world started.
float realtimeSinceStartup();
uint64_t frameCount();
int targetFrameRate();
void SetTargetFrameRate(int fps);
bool inPhysicsStep();
}  // namespace Time

}  // namespace engine
