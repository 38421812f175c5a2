#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/collections/Ref.h"
#include "game/gameplay/stack/ItemInterfaces.h"

namespace game {

class Demolisher;

// Moves items between the world and the vehicle's cargo, on the vehicle's root beside the
// Demolisher. Every frame it sweeps a sphere ahead of the vehicle and replaces each ready loot
// item in the sweep by a pooled stack item of the same config, which flies onto the cargo; it
// pauses while the cargo is full. While the vehicle stays in trigger contact with a collider
// tagged "Factory", it hands the factory one cargo item at most every Timer seconds.
class MagneticField final : public engine::Component {
public:
    // How far ahead of the field the sphere is swept.
    static constexpr float SweepDistance = 10.0f;

    // Raised whenever a trigger contact with a collider tagged "Factory" begins.
    engine::Event<> OnInFactoryZoneEvent;

    // The layers the sweep sees; must include the loot's layer. All layers until the scene
    // narrows it (the tag test still keeps everything but loot out).
    int LayerMask = engine::AllLayers;

    void Fields(engine::FieldVisitor& f) {
        f("LayerMask", LayerMask);
        f("fieldSize", fieldSize);
        f("_receiver", _receiver);
        f("_source", _source);
    }

    // Seconds before the next item may be unloaded.
    float UnloadTimer() const { return _timer; }

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    static constexpr float Timer = 0.05f;  // seconds between two unloaded items

    // The receiver found on a factory collider, looked up once per collider.
    struct CachedReceiver {
        engine::ObjPtr<engine::Collider> collider;  // tells a reused address from the original
        Ref<IItemReceiver> receiver;
    };

    void Collect();
    IItemReceiver* ReceiverOf(engine::Collider& collider);

    float fieldSize = 0.0f;
    Ref<IItemReceiver> _receiver;
    Ref<IItemSource> _source;
    engine::ObjPtr<game::Demolisher> _demolisher;
    std::unordered_map<const engine::Collider*, CachedReceiver> _receivers;
    float _timer = 0.0f;
    uint64_t _timerStep = 0;  // the physics step in which the timer last ran down
    bool _timerRan = false;
};

}  // namespace game
