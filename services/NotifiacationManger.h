#pragma once

#include "platform/engine/Component.h"

// Reminds the player to come back: while the game is away one daily reminder is pending, and
// none while it is in front.
class NotifiacationManger : public ComponentOf<NotifiacationManger> {
public:
    void Start() override;
    void OnApplicationFocus(bool focus) override;
};
