#pragma once

#include <utility>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// The places of the home base that carry a sign.
enum class BasePlace : int { Factory = 0, Shop = 1, NextLevelZone = 2 };

// A sign on the HUD that stands over a place of the home base, so a player reads at a glance
// where to sell, where to upgrade and where to move on. It follows the place on screen after the
// camera has moved, and hides while the place is switched off (the next-level zone until the
// island is complete), behind the camera or off screen.
class BaseSign final : public engine::Component {
public:
    // After the camera brain has placed the camera for the frame.
    static constexpr int ExecutionOrder = 10100;

    void Fields(engine::FieldVisitor& f) {
        f("_place", _place);
        f("_height", _height);
        f("_sign", _sign);
    }

protected:
    void LateUpdate() override;

private:
    engine::SceneObject* Place() const;

    BasePlace _place = BasePlace::Factory;
    float _height = 4.0f;                       // world units above the place's origin
    engine::ObjPtr<engine::SceneObject> _sign;  // the look: shown while the place is on screen
};

}  // namespace game

template <>
struct engine::EnumNames<game::BasePlace> {
    static constexpr std::pair<const char*, int> values[] = {
        {"Factory", 0}, {"Shop", 1}, {"NextLevelZone", 2}};
};
