#include "engine/motion/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float Gravity = 9.81f;

// A uniform direction within `spread` degrees of +y.
Vec3 RandomDirection(float spreadDegrees) {
    // Picking the cosine evenly spreads directions evenly over the sphere's cap; a spread of 180
    // gives cosMax -1, the full sphere.
    const float cosMax = std::cos(std::clamp(spreadDegrees, 0.0f, 180.0f) * Deg2Rad);
    const float cosTheta = 1.0f - Random::Value() * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = Random::Value() * 2.0f * 3.14159265f;
    return Vec3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
}
}  // namespace

void ParticleSystem::Play(float strength) {
    ++_playCount;
    // Bounded, so a wild impact cannot ask for an unbounded burst.
    strength = std::isfinite(strength) ? std::clamp(strength, 0.0f, 8.0f) : 1.0f;
    const int count =
        static_cast<int>(std::lround(static_cast<float>(std::max(_burst.count, 0)) * strength));
    if (count == 0 || !(_burst.lifetime > 0.0f)) return;
    _particles.reserve(_particles.size() + static_cast<size_t>(count));
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    const float randomness = std::clamp(_burst.speedRandomness, 0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = origin;
        const float speed = _burst.speed * strength * (1.0f - randomness * Random::Value());
        p.velocity = rotation * RandomDirection(_burst.spreadAngle) * speed;
        p.lifetime = _burst.lifetime;
        p.size = _burst.size * std::sqrt(strength);
        p.color = _burst.color;
        _particles.push_back(p);
    }
}

void ParticleSystem::OnEnable() {
    if (_playOnEnable) Play();
}

void ParticleSystem::Update() {
    if (_particles.empty()) return;
    const float dt = Time::deltaTime();
    const Vec3 gravity(0.0f, -Gravity * _burst.gravity, 0.0f);
    for (Particle& p : _particles) {
        // Velocity changes first, so the move already uses this step's speed.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace engine
