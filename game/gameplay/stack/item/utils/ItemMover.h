#pragma once

#include "engine/core/Core.h"

namespace game {

// Carries its own scene object to a target offset and then switches itself off. The offset can
// change at any moment, also during a movement.
class ItemMover : public engine::Component {
public:
    static constexpr float DistThreshold = 0.05f;
    static constexpr float DistThresholdSqr = 0.0025f;
    static constexpr float MoveDuration = 0.75f;
    static constexpr float MinSpeed = 1.5f;

    virtual engine::Vec3 CurrentPosition() const = 0;
    virtual void SetCurrentPosition(const engine::Vec3& value) = 0;
    virtual engine::Vec3 TargetPosition() const = 0;
    // Aims at a new offset and starts or adjusts the movement.
    virtual void SetOffset(const engine::Vec3& value) = 0;

    void AddOffset(const engine::Vec3& value) { SetOffset(Offset + value); }
    // Change the offset without any other effect (keeps an idle mover in step with the other).
    void AddOffsetSilently(const engine::Vec3& value) { Offset += value; }
    void SetOffsetSilently(const engine::Vec3& value) { Offset = value; }
    engine::Vec3 GetOffset() const { return Offset; }

protected:
    virtual void Move(float deltaTime) = 0;
    virtual void Reached() = 0;

    // A movement takes MoveDuration at its base speed, less when shorter than 1.125 units, whose
    // speed would fall under MinSpeed.
    static void GetSpeed(float distance, float& duration, float& speed);
    static engine::Vec3 MoveTowards(const engine::Vec3& a, const engine::Vec3& b, float maxLength);

    engine::Vec3 Offset{0.0f};
};

// Glides its object in a straight line, at constant speed, inside the current parent.
class ItemMoverLocal : public ItemMover {
public:
    engine::Vec3 CurrentPosition() const override { return transform().localPosition(); }
    void SetCurrentPosition(const engine::Vec3& value) override {
        transform().SetLocalPosition(value);
    }
    engine::Vec3 TargetPosition() const override { return Offset; }
    void SetOffset(const engine::Vec3& value) override;

protected:
    void Update() override { Move(engine::Time::deltaTime()); }
    void Move(float deltaTime) override;
    void Reached() override { transform().SetLocalPosition(Offset); }

private:
    float speed = 0.0f;
};

// Flies its object through world space in an arc: a carrier point moves straight toward the
// target, speeding up as the flight progresses, and the height follows two straight pieces, up
// to the arc's top over the first half of the progress and down to the target over the second.
// Runs in the physics step.
class ItemMoverWorldBase : public ItemMover {
public:
    // Run when a flight ends.
    engine::Event<> OnReached;
    // Scales the flight speed; set by the item before each flight. Not stored in content.
    float SpeedMultiplier = 1.0f;

    engine::Vec3 CurrentPosition() const override { return transform().position(); }
    void SetCurrentPosition(const engine::Vec3& value) override { transform().SetPosition(value); }
    void SetOffset(const engine::Vec3& value) override;

    // Arc progress, 0 to 1, from the distance covered.
    float Progress() const { return t; }
    float TimeProgress() const { return tConstant; }

protected:
    void OnEnable() override;
    void PhysicsStep() override { Move(engine::Time::fixedDeltaTime()); }
    void Move(float deltaTime) override;
    void Reached() override;

    virtual float YJump() const { return 1.0f; }
    virtual engine::Quat TargetRotation() const = 0;
    // In degrees, each in 0..360.
    virtual engine::Vec3 TargetRotationEuler() const {
        return engine::QuatToEuler(TargetRotation());
    }

private:
    // Stops at the first arrival, before the end-of-flight callbacks run, so that a callback may
    // start the next flight and an arrival is never reported twice.
    void Arrive();

    float t = 0.0f;
    float tConstant = 0.0f;  // time-driven progress; never below t, not capped at 1
    float yMax = 0.0f;
    engine::Vec3 currentPos{0.0f};
    float initialDist = 0.0f;
    engine::Vec3 initialPos{0.0f};
    engine::Quat initialRot = engine::QuatIdentity();
    float speed = 0.0f;
    float duration = 0.0f;
};

// Flies to a fixed world point.
class ItemMoverWorld : public ItemMoverWorldBase {
public:
    void SetTarget(const engine::Vec3& position, const engine::Quat& rotation) {
        targetRotation = rotation;
        SetOffset(position);
    }
    void SetTarget(const engine::Vec3& position) { SetTarget(position, engine::QuatIdentity()); }

    engine::Vec3 TargetPosition() const override { return Offset; }

protected:
    engine::Quat TargetRotation() const override { return targetRotation; }

private:
    engine::Quat targetRotation = engine::QuatIdentity();
};

// A world flight without the jump: the height goes straight to the target's.
class ItemMoveStraight : public ItemMoverWorld {
protected:
    float YJump() const override { return 0.0f; }
};

// Flies to a point in another transform's local frame, following that transform as it moves,
// and becomes its child on arrival.
class ItemMoverTransform : public ItemMoverWorldBase {
public:
    // Does nothing during a flight already aimed at the same point of the same transform.
    void SetTarget(engine::Transform* targetParent, const engine::Vec3& localPosition);

    engine::Vec3 TargetPosition() const override;
    engine::Transform* TargetTransform() const { return targetTransform.Get(); }

protected:
    engine::Quat TargetRotation() const override;
    void Reached() override;

private:
    engine::ObjPtr<engine::Transform> targetTransform;
};

}  // namespace game
