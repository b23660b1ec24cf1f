#pragma once

#include "platform/engine/Component.h"

class ParticleEffect;

// The clear effect of one board cell, called by the cell's "BlockDestory" clip.
class AnimationController : public ComponentOf<AnimationController> {
public:
    ParticleEffect* destroyEffect = nullptr;

    void DestroyEffectPlay();
    void DisableObject();

    bool Call(std::string_view name) override;
    void RemapReferences(const CloneMap& map) override { destroyEffect = map.Map(destroyEffect); }
};
