#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

// A short burst of small cubes thrown out from the object's position, falling and shrinking.
class ParticleEffect : public ComponentOf<ParticleEffect> {
public:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float spin;
    };

    MaterialPtr material;
    int burstCount = 14;
    float lifetime = 0.55f;
    float speed = 3.5f;
    float size = 0.28f;
    float gravity = -14.f;
    // Where the burst starts, in the object's own space: clear of what it bursts from, so that
    // no particle shows through that object's faces.
    Vec3 startOffset;

    void Play();
    bool isPlaying() const { return !particles.empty(); }
    int timesPlayed = 0;

    std::vector<Particle> particles;

private:
    friend class Engine;  // moves the particles each frame
    void Advance(float dt);
};
