/*
 * Bursts of particles are thrown out in world space, then moved a step at a time until they reach
 * their lifetime; playing again adds to those still flying.
 */
#include "platform/engine/ParticleEffect.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/math/Random.h"

namespace {
// Effects draw from their own source so that a burst never changes the game's random draws.
Random& EffectRandom() {
    static Random r(0x5eed);
    return r;
}
}  // namespace

void ParticleEffect::Play() {
    ++timesPlayed;
    Random& r = EffectRandom();
    Vec3 origin = gameObject().TransformPoint(startOffset);
    for (int i = 0; i < burstCount; ++i) {
        float a = r.Range(0.f, 6.2831853f);
        float up = r.Range(0.6f, 1.4f);
        float s = speed * r.Range(0.5f, 1.f);
        particles.push_back({origin, {std::cos(a) * s, up * speed, std::sin(a) * s}, 0.f, r.Range(-1.f, 1.f)});
    }
}

void ParticleEffect::Advance(float dt) {
    for (auto& p : particles) {
        p.age += dt;
        // Velocity changes before position: with gravity -14, a 0.1 step first takes 1.4 off the
        // upward speed and moves by the result.
        p.velocity.y += gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    std::erase_if(particles, [&](const Particle& p) { return p.age >= lifetime; });
}
