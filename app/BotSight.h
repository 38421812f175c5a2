#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Core.h"
#include "engine/view/Joystick.h"
#include "engine/view/UI.h"

namespace rubble::bot {

// What the bot sees: one look at the whole scene (Scan) finds the vehicle, the base's zones,
// the building parts and the loot by their layers, tags and names, and the HUD's labels and
// buttons by their object names; the look reads and never writes.
class Sight {
public:
    explicit Sight(engine::World& world);

    void Scan(double now);

    // Whether a tap at the button's place would press it now: not covered, on screen and not
    // sliding (its height the same as at the last call, kept in `lastY`).
    bool Tappable(engine::Button* b, float& lastY) const;
    bool Full() const;
    bool InBase(engine::Vec2 pos) const;  // near the factory, where a sale ends
    bool IslandComplete() const { return Shown(zone); }
    bool CongratsUp() const { return Shown(congrats); }
    // How far the ball is from its hook, in chain lengths (0 when unseen).
    float ChainStretch() const;
    static bool Shown(const engine::ObjPtr<engine::SceneObject>& o) {
        return o && o->activeInHierarchy();
    }

    engine::ObjPtr<engine::SceneObject> vehicle, factory, shop, zone, bridge, shopArrow, congrats,
        full;
    engine::ObjPtr<engine::Text> cashLabel;
    engine::ObjPtr<engine::Joystick> joystick;
    engine::ObjPtr<engine::Button> close, next;
    std::vector<engine::ObjPtr<engine::Button>> buys;
    std::vector<engine::Vec2> parts;  // intact building parts, on the ground plane
    std::vector<engine::ObjPtr<engine::SceneObject>> loot;
    int cargo = 0;
    int cash = -1;  // what the cash label shows, -1 unread
    double cargoChangedAt = 0.0;
    double movingUntil = 0.0;  // the islands slide until then
    engine::ObjPtr<engine::SceneObject> ball;

private:
    void Look(engine::SceneObject& o);

    engine::World& _world;
    std::vector<engine::Transform*> _walk;
    int _lastCargo = 0;
    engine::Vec2 _lastPartMean{0.0f};
    size_t _lastPartCount = 0;
    engine::ObjPtr<engine::SceneObject> _chainOf;
    float _chainRest = 0.0f;
};

// On the ground plane: x and z.
inline engine::Vec2 Flat(const engine::Vec3& v) {
    return {v.x, v.z};
}

// The number a label shows, or -1.
int LabelNumber(const engine::Text* text);

}  // namespace rubble::bot
