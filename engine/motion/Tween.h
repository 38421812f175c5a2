#pragma once

// Tweens: timed moves of transform properties (and plain values), ticked by the world's loop.
//
//     Tween::MoveY(menu.transform(), 407.5f, 1.0f);
//     Tween::Scale(label, 0.0f, 0.5f).OnComplete([&] { label.sceneObject().SetActive(false); });
//     auto seq = Tween::Sequence(world);
//     seq.Append(Tween::Scale(star, 1.5f, 0.5f)).Append(Tween::Scale(star, 1.0f, 0.2f));
//
// A tween starts from the property's value at its first tick (in a sequence: when its turn
// comes) and ends exactly on its target at its duration. Game time by default; SetRealTime runs
// it on the unscaled clock (it moves at time scale 0). Frame tweens tick after the updates,
// physics tweens in each physics step before the physics world. Several tweens on one property
// may run at once: each writes every tick, in creation order, so the latest started wins. A
// tween whose target (or owner) is destroyed stops silently, without its completion callback.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/motion/Easing.h"

namespace engine {

class TweenManager;

// A weak handle to a running tween; empty once it has completed or was killed.
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetSnapping(bool snap);  // rounds moved positions to whole units
    TweenHandle& SetRealTime(bool real);  // unscaled time
    TweenHandle& SetUpdateInPhysics(bool physics);
    TweenHandle& SetDelay(float seconds);  // before the start value is taken
    // Called once, after the end value is written. Not called when killed without completing
    // or when the target was destroyed.
    TweenHandle& OnComplete(std::function<void()> callback);
    // Stops it; `complete` writes the end value first and calls the completion callback.
    void Kill(bool complete = false);

    // Sequences only: parts run one after another, each from where the previous left off. A
    // tween appended to a sequence belongs to it (it no longer runs alone).
    TweenHandle& Append(TweenHandle tween);
    TweenHandle& AppendInterval(float seconds);
    TweenHandle& AppendCallback(std::function<void()> callback);

private:
    friend class TweenManager;
    TweenHandle(TweenManager* m, uint32_t index, uint32_t generation)
        : _manager(m), _index(index), _generation(generation) {}
    TweenManager* _manager = nullptr;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

// Parameters of a position shake. The object leaves its start position towards random offsets
// (a new one per 1 / vibrato seconds, each roughly opposite the last, turned by up to
// `randomness` degrees), at most `strength` on each axis, and returns exactly to the start.
struct ShakeSettings {
    float duration = 1.0f;
    Vec3 strength{1.0f};
    int vibrato = 10;
    float randomness = 90.0f;
    bool snapping = false;
    bool fadeOut = true;  // offsets shrink towards the end
};

// The world system that owns and ticks every tween. Tween records are pooled, so starting and
// running tweens does not allocate once the pool has grown to the game's busiest moment.
class TweenManager : public WorldSystem {
public:
    static constexpr int SystemOrder = 100;  // before the physics world's step

    explicit TweenManager(World& world);
    // The world's manager; added on first use.
    static TweenManager& Of(World& world);

    void PhysicsStep(float dt) override;
    void AfterUpdate(float dt) override;

    int activeCount() const;
    // Kills every tween on a target (and sequences holding one).
    int Kill(const Transform& target, bool complete = false);
    void KillAll();

    enum class Kind : uint8_t { MoveAxis, Move, Scale, Rotate, Shake, Value, Interval, Sequence };
    static constexpr uint32_t None = UINT32_MAX;

    struct Record {
        uint32_t generation = 1;
        bool inUse = false;
        bool dead = false;   // finished or killed; freed at the next compaction
        bool owned = false;  // part of a sequence
        Kind kind = Kind::Interval;
        bool local = false;
        int axis = -1;
        bool started = false;
        bool snapping = false;
        bool realTime = false;
        bool physics = false;
        bool hasOwner = false;
        Ease ease = DefaultEase;
        ObjPtr<Transform> target;
        ObjPtr<Object> owner;
        float duration = 0.0f;
        float delay = 0.0f;
        double elapsed = 0.0;
        Vec3 from{0.0f}, to{0.0f};
        Quat fromRotation = QuatIdentity(), toRotation = QuatIdentity();
        std::function<void()> onComplete;
        std::function<void(float)> setter;
        // Shake state.
        ShakeSettings shake;
        uint32_t rng = 1;
        int segment = 0;
        int segments = 1;
        Vec3 direction{1.0f, 0.0f, 0.0f};
        Vec3 offsetFrom{0.0f}, offsetTo{0.0f};
        // Sequence links.
        uint32_t parent = None, next = None, first = None, last = None, current = None;
    };

    // Used by the Tween helpers.
    TweenHandle Create(Kind kind, Transform* target, float duration);
    Record* Find(uint32_t index, uint32_t generation);
    Record* Get(const TweenHandle& h) {
        return h._manager == this ? Find(h._index, h._generation) : nullptr;
    }

private:
    friend class TweenHandle;
    void Tick(bool physics, float scaledDt, float realDt);
    // Advances one record; true when it has finished. `leftover` gets the time past its end.
    bool Advance(uint32_t index, double dt, double& leftover);
    bool AdvanceSequence(uint32_t index, double dt, double& leftover);
    void Begin(Record& r);
    void Write(Record& r, float progress);
    void WriteEnd(Record& r);
    void NextShakeOffset(Record& r);
    void Finish(uint32_t index, bool runCallback);
    void MarkDead(uint32_t index);
    void Compact();

    World& _world;
    std::vector<Record> _records;
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _active;  // top-level tweens in creation order
    int _ticking = 0;
};

// Starting tweens on a target (found in the target's world).
namespace Tween {
// One world axis (0 = x, 1 = y, 2 = z) or all three.
TweenHandle MoveX(Transform& t, float to, float duration, bool snapping = false);
TweenHandle MoveY(Transform& t, float to, float duration, bool snapping = false);
TweenHandle MoveZ(Transform& t, float to, float duration, bool snapping = false);
TweenHandle Move(Transform& t, const Vec3& to, float duration, bool snapping = false);
TweenHandle LocalMoveX(Transform& t, float to, float duration, bool snapping = false);
TweenHandle LocalMoveY(Transform& t, float to, float duration, bool snapping = false);
TweenHandle LocalMoveZ(Transform& t, float to, float duration, bool snapping = false);
TweenHandle LocalMove(Transform& t, const Vec3& to, float duration, bool snapping = false);
// Uniform local scale.
TweenHandle Scale(Transform& t, float to, float duration);
// World rotation (shortest way).
TweenHandle Rotate(Transform& t, const Quat& to, float duration);
TweenHandle LocalRotate(Transform& t, const Quat& to, float duration);
// Shakes the local position.
TweenHandle ShakePosition(Transform& t, const ShakeSettings& settings);
// A plain value from `from` to `to`, handed to `setter`; stops once `owner` is destroyed.
TweenHandle Value(const Object& owner, float from, float to, float duration,
                  std::function<void(float)> setter);
TweenHandle Sequence(World& world);
int Kill(Transform& t, bool complete = false);
}  // namespace Tween

}  // namespace engine
