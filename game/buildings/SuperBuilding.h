#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/ParticleSystem.h"
#include "engine/motion/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/view/Rendering.h"

namespace game {

// A building that breaks as a whole. Its hit points and loot count are its own; its loot is
// always the kind of the tuning table's first entry. When it breaks its intact look and
// collider switch off, its details (the children that hold neither the pieces nor an effect:
// windows, roof, door) go with them and the fragments under `_piecesParent` appear.
class SuperBuilding final : public engine::Component {
public:
    // The shake of a hit: seconds, strength per axis (the height does not shake), vibrato and
    // randomness in degrees.
    static constexpr float ShakeDuration = 1.0f;
    static constexpr engine::Vec3 ShakeStrength{1.0f, 0.0f, 1.0f};
    static constexpr int ShakeVibrato = 10;
    static constexpr float ShakeRandomness = 90.0f;

    float HP = 0.0f;    // lowered by the wrecking ball
    int ItemCount = 0;  // loot items dropped on the break

    // Raised once, in the frame the building collapses and its break is counted.
    engine::Event<> OnBreakEvent;

    // Shakes the building in place for a second. A new shake first finishes the one still
    // running, so that shakes never add up to move the building off its place.
    void ShakeBuild();

    void Fields(engine::FieldVisitor& f) {
        f("HP", HP);
        f("ItemCount", ItemCount, engine::Within{0, 100});
        f("_piecesParent", _piecesParent);
        f("_hitVFX", _hitVFX);
        f("_hitVFX2", _hitVFX2);
    }

protected:
    void Create() override;
    void Start() override;
    void Update() override;

private:
    // Counts the break and drops the loot; does nothing without a UI to count it on.
    void DestroyEvent();
    void HideDetails();

    bool _isDestroyed = false;
    engine::ObjPtr<engine::MeshRenderer> _meshRenderer;
    engine::ObjPtr<engine::BoxCollider> _boxCollider;
    std::vector<engine::ObjPtr<engine::SceneObject>> _pieces;  // children of _piecesParent
    engine::ObjPtr<engine::Transform> _piecesParent;
    engine::ObjPtr<engine::ParticleSystem> _hitVFX;   // optional
    engine::ObjPtr<engine::ParticleSystem> _hitVFX2;  // optional
    engine::TweenHandle _shake;
};

}  // namespace game
