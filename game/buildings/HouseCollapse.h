#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/ParticleSystem.h"

namespace game {

// The fall of a whole house. At scene start it groups the scene's building parts (the later
// islands' too) by house: the building under an island's buildings parent that holds them. When the
// last standing part of a house of two or more parts breaks, a cloud of dust rises where the
// house stood, the camera shakes briefly and OnHouseCollapsedEvent is raised (the collapse's
// sound listens to it). One dust emitter serves every house: its particles live in the world, so
// a second collapse elsewhere leaves the first cloud where it was.
class HouseCollapse final : public engine::Component {
public:
    // With the middle of the fallen house, at ground level.
    engine::Event<engine::Vec3> OnHouseCollapsedEvent;

    void Fields(engine::FieldVisitor& f) {
        f("_dust", _dust);
        f("_shakeIntensity", _shakeIntensity);
        f("_shakeTime", _shakeTime);
    }

    int houseCount() const { return static_cast<int>(_houses.size()); }
    int collapsedCount() const { return _collapsed; }
    const engine::ParticleSystem* dust() const { return _emitter.Get(); }

protected:
    void Start() override;

private:
    struct House {
        engine::ObjPtr<engine::Transform> root;
        int standing = 0;
        int parts = 0;
    };

    void PartFell(size_t house);

    engine::ParticleBurst _dust;
    float _shakeIntensity = 9.0f;
    float _shakeTime = 0.35f;
    std::vector<House> _houses;
    int _collapsed = 0;
    engine::ObjPtr<engine::ParticleSystem> _emitter;
};

}  // namespace game
