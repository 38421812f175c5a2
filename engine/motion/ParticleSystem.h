#pragma once

#include <span>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace engine {

// One burst as content describes it. Particles leave the object's world position in random
// directions (within `spreadAngle` degrees of the object's up; 180 is a full sphere).
struct ParticleBurst {
    int count = 20;
    float speed = 5.0f;
    float speedRandomness = 0.5f;  // share of speed taken off at random (0..1)
    float lifetime = 1.0f;
    float size = 0.2f;
    Color color;
    float gravity = 1.0f;  // multiple of the world's 9.81 downward
    float spreadAngle = 180.0f;

    void Fields(FieldVisitor& f) {
        f("_count", count, Within{0, 10000});
        f("_speed", speed);
        f("_speedRandomness", speedRandomness);
        f("_lifetime", lifetime);
        f("_size", size);
        f("_color", color);
        f("_gravity", gravity);
        f("_spreadAngle", spreadAngle);
    }
};

// A particle in world space. `Alpha()` fades it out over its life.
struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.2f;
    Color color;
    float Alpha() const { return color.a * (1.0f - age / lifetime); }
};

// Emits bursts and simulates them headless in game time (its Update). The renderer draws
// `particles()` as camera-facing squares. Storage is reserved for the largest burst count per
// Play, so repeated bursts do not allocate.
class ParticleSystem final : public Component {
public:
    void Fields(FieldVisitor& f) {
        f("_burst", _burst);
        f("_playOnEnable", _playOnEnable);
    }

    // Emits one burst (added to any particles still alive).
    void Play() { Play(1.0f); }
    // The same, scaled by `strength`: the count and the speed by it, the size by its square root
    // (a harder knock throws more, farther, bigger).
    void Play(float strength);
    // Stops and removes every particle.
    void Clear() { _particles.clear(); }
    bool isPlaying() const { return !_particles.empty(); }
    std::span<const Particle> particles() const { return _particles; }
    ParticleBurst& burst() { return _burst; }
    int playCount() const { return _playCount; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    ParticleBurst _burst;
    bool _playOnEnable = false;
    int _playCount = 0;
    std::vector<Particle> _particles;
};

}  // namespace engine
