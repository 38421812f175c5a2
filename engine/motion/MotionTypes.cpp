#include "engine/motion/MotionTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/motion/Animator.h"
#include "engine/motion/LineRenderer.h"
#include "engine/motion/ParticleSystem.h"

namespace engine {

void RegisterMotionTypes(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator");
    registry.Register<ParticleSystem>("ParticleSystem")
        .Operation("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play))
        .Operation("Clear", &ParticleSystem::Clear);
    registry.Register<LineRenderer>("LineRenderer");
    registry.RegisterAsset<AnimationClip>("AnimationClip");
}

}  // namespace engine
