/*
 * Moves items either by a glide in local space or by an arc flight to a target that may itself
 * move. SetOffset starts or re-aims a move, Move advances it by one time step, and Reached puts
 * the item on its slot. In a flight, currentPos runs straight to the target and gives x, z and the
 * progress t, while the height comes from t alone. tConstant runs at least as far as t and drives
 * rotation and acceleration.
 */
#include "game/gameplay/stack/item/utils/ItemMover.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

using engine::Quat;
using engine::Vec3;

void ItemMover::GetSpeed(float distance, float& duration, float& speed) {
    duration = distance == 0.0f ? 0.1f : MoveDuration;
    speed = distance / duration;
    // A trip too short for MinSpeed takes less time instead of going slower. If MoveDuration were
    // 0.5 and MinSpeed 4, a distance of 1 would give speed 2, so speed becomes 4 and duration
    // 0.25.
    if (speed < MinSpeed) {
        speed = MinSpeed;
        duration = distance / MinSpeed;
    }
}

Vec3 ItemMover::MoveTowards(const Vec3& a, const Vec3& b, float maxLength) {
    const Vec3 delta = b - a;
    const float length = glm::length(delta);
    // Returning b itself prevents overshoot, and the equality test avoids dividing by a zero
    // length. From 0 to 10, a step of 3 gives 3 and a step of 12 gives 10.
    if (a == b || (maxLength >= 0.0f && length <= maxLength)) return b;
    return a + delta / length * maxLength;
}

// ---------------------------------------------------------------- local glide

void ItemMoverLocal::SetOffset(const Vec3& value) {
    Offset = value;
    const Vec3 position = CurrentPosition();
    const float distanceSqr = glm::dot(value - position, value - position);
    if (distanceSqr <= DistThreshold) {
        Reached();
        return;
    }
    speed = std::max(std::sqrt(distanceSqr) / MoveDuration, MinSpeed);
    SetEnabled(true);
}

void ItemMoverLocal::Move(float deltaTime) {
    const Vec3 next = MoveTowards(CurrentPosition(), Offset, speed * deltaTime);
    const Vec3 left = Offset - next;
    if (glm::dot(left, left) > DistThresholdSqr) {
        SetCurrentPosition(next);
        return;
    }
    Reached();
    SetEnabled(false);
}

// ---------------------------------------------------------------- arc flights

namespace {

// Normalised linear blend along the shorter way.
Quat Blend(const Quat& from, const Quat& to, float factor) {
    factor = std::clamp(factor, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; flipping the sign on a negative dot
    // product takes the shorter way round.
    Quat end = glm::dot(from, to) < 0.0f ? -to : to;
    Quat mixed = from * (1.0f - factor) + end * factor;
    float length = glm::length(mixed);
    return length > 0.0f ? mixed / length : engine::QuatIdentity();
}

}  // namespace

void ItemMoverWorldBase::OnEnable() {
    initialPos = transform().position();
    initialRot = transform().rotation();
    t = 0.0f;
    tConstant = 0.0f;
    // The lowest float lets the first climbing step in Move replace it with a real peak.
    yMax = std::numeric_limits<float>::lowest();
}

void ItemMoverWorldBase::SetOffset(const Vec3& value) {
    Offset = value;
    currentPos = CurrentPosition();
    const Vec3 target = TargetPosition();
    const Vec3 toTarget = target - currentPos;
    const float distanceSqr = glm::dot(toTarget, toTarget);
    if (distanceSqr <= DistThreshold) {
        Arrive();
        return;
    }
    const float distance = std::sqrt(distanceSqr);
    if (!enabled()) {
        // Detached with its world pose kept, so a flying item is not under its container and
        // ItemBase::SetStack goes on choosing the flight.
        transform().SetParent(nullptr, true);
        initialDist = distance;
        SetEnabled(true);
    } else {
        // Re-aimed mid-flight: count what is left as the rest of a longer flight, with the
        // progress and start rotation that reproduce the current height and rotation.
        const float s = initialPos.y;
        const float peak = YJump() + std::max(s, target.y);
        if (t <= 0.5f) {
            yMax = std::max(currentPos.y, peak);
            // Inverts the climb formula in Move: with start 0, peak 4 and current height 1, t is
            // 0.125.
            t = 0.5f * (currentPos.y - s) / (yMax - s);
            // Still at the start height with nothing to climb (0 / 0): continue from here.
            if (!std::isfinite(t)) t = 0.0f;
        } else {
            if (currentPos.y > peak) yMax = currentPos.y;
            const float q = 0.5f * (currentPos.y - yMax) / (target.y - yMax);
            // Inverts the descent: with peak 4, target 0 and height 1, q is 0.375 and t 0.875. The
            // cap at 0.99 keeps the divisions by 1 - t below finite.
            t = q > 0.49f || !std::isfinite(q) ? 0.99f : q + 0.5f;
        }
        // With 7 left and t at 0.125, the whole flight counts as 8 long.
        initialDist = distance / (1.0f - t);
        tConstant = t;
        const Vec3 current = transform().eulerAngles();
        const Vec3 aimed = TargetRotationEuler();
        // Extends the turn backwards for each angle: at 45 with 90 aimed for and t at 0.25, the
        // start becomes 30.
        initialRot = engine::EulerToQuat((current - t * aimed) / (1.0f - t));
    }
    GetSpeed(initialDist, duration, speed);
}

void ItemMoverWorldBase::Move(float deltaTime) {
    // The flight accelerates as it goes: at tConstant 0.5 it runs at 1.5 times its base speed.
    const float f = SpeedMultiplier * (1.0f + tConstant) * deltaTime;
    const Vec3 target = TargetPosition();
    currentPos = MoveTowards(currentPos, target, speed * f);
    const float d = glm::length(currentPos - target);
    if (d <= DistThreshold) {
        Arrive();
        return;
    }
    const float p = 1.0f - std::clamp((d - DistThreshold) / initialDist, 0.0f, 1.0f);
    // Progress never runs backwards, even when the target moves away.
    t = std::max(t, p);
    tConstant = std::max(t, tConstant + f / duration);

    const float s = initialPos.y;
    float y;
    // Height climbs linearly to the peak in the first half and falls to the target in the second.
    // With start 0, peak 3 and target 1, t = 0.25 gives 1.5 and t = 0.75 gives 2.
    if (t <= 0.5f) {
        yMax = std::max(yMax, YJump() + std::max(s, target.y));
        y = s + (yMax - s) * 2.0f * t;
    } else {
        y = yMax + (target.y - yMax) * 2.0f * (t - 0.5f);
    }
    transform().SetRotation(Blend(initialRot, TargetRotation(), tConstant));
    transform().SetPosition(Vec3(currentPos.x, y, currentPos.z));
}

void ItemMoverWorldBase::Arrive() {
    // Switched off before Reached, so a listener of OnReached finds the flight over and can start
    // a new one that isn't then switched off here.
    SetEnabled(false);
    Reached();
}

void ItemMoverWorldBase::Reached() {
    transform().SetLocalPosition(Offset);
    transform().SetLocalRotation(engine::QuatIdentity());
    OnReached.Raise();
}

// ---------------------------------------------------------------- flights to a transform

void ItemMoverTransform::SetTarget(engine::Transform* targetParent, const Vec3& localPosition) {
    // Only a flight already under way can be aimed there already: an idle mover keeps the last
    // slot as its offset, and an item sent back to that slot must still fly.
    const Vec3 change = localPosition - Offset;
    if (enabled() && targetParent == targetTransform.Get() &&
        glm::dot(change, change) < 9.9999994e-11f)
        return;
    // The target must be set before SetOffset, which measures the distance through TargetPosition.
    targetTransform.Reset(targetParent);
    SetOffset(localPosition);
}

Vec3 ItemMoverTransform::TargetPosition() const {
    engine::Transform* target = targetTransform.Get();
    return target ? target->TransformPoint(Offset) : Offset;
}

Quat ItemMoverTransform::TargetRotation() const {
    engine::Transform* target = targetTransform.Get();
    return target ? target->rotation() : engine::QuatIdentity();
}

void ItemMoverTransform::Reached() {
    // Parented first, because the base step writes Offset as a position local to this parent.
    transform().SetParent(targetTransform.Get(), true);
    ItemMoverWorldBase::Reached();
}

}  // namespace game
