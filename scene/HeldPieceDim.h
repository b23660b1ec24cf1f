#pragma once

#include "platform/engine/Component.h"

class GamePlay;

// Shows "not here" before the release: while a held piece lies over the board where it does
// not fit, its cubes are drawn dimmed. Only the renderers' dim flag changes; the materials,
// which the game reads and sets (the grey of a piece that fits nowhere included), stay as they
// are.
class HeldPieceDim : public ComponentOf<HeldPieceDim> {
public:
    GamePlay* gamePlay = nullptr;

    void Update() override;
    // Whether the piece would be dimmed now: held, over the board, and not fitting there.
    static bool Dims(const SceneObject& piece);
};
