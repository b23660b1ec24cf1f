#pragma once

#include "platform/engine/Component.h"

class GamePlay;
class ThemeManager;

// How the held piece is drawn, never where it is. It floats at its height ahead of the finger;
// through the tilted camera that would show it a row and a half above its landing shadow. So
// each of its cubes is drawn moved along the camera's line of sight, which changes nothing of
// the picture but what the cube covers, to where it shows over the ground point under it, and
// while the piece fits it glides onto the very cells it would take. And while it fits, the
// cubes of every row and column the drop would complete, the shadows on them and the piece
// itself glow in the theme's accent.
class HeldPieceView : public ComponentOf<HeldPieceView> {
public:
    GamePlay* gamePlay = nullptr;
    ThemeManager* themes = nullptr;  // the glow is the current theme's accent
    // Seconds the piece takes to settle onto its cells, as a time constant.
    static constexpr float kGlide = 0.03f;
    // How strongly the glow tints what it lights, and how much it breathes.
    static constexpr float kGlow = 0.7f, kBreath = 0.1f;
    // The glow's colour: the accent, lighter, so that whatever it lights reads as lit.
    static Color GlowOf(Color accent);

    void Update() override;
    // Where a cube whose centre is at `world` shows on screen as the ground point `ground`
    // would: `world` moved along the line of sight to the height it has.
    static Vec3 OverGround(Vec3 world, Vec3 ground, Vec3 cameraForward);

private:
    const SceneObject* held_ = nullptr;
    bool lit_ = false;  // something glows now
    void Unlight();
};
