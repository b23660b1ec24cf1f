#pragma once

#include <vector>

#include "platform/input/Input.h"

// A game controller plays as the keys do: each button stands for a key, and the left stick for
// the arrows. The D-pad is the arrows, A is Enter (press, or drop the held piece), B and Start
// are the back key, the shoulders are Shift+Tab and Tab (the queued pieces in a game, the focus
// on a screen). What a controller does is therefore recorded and replayed as those keys.
class Gamepad {
public:
    enum class Button { A, B, Start, LeftShoulder, RightShoulder, Up, Down, Left, Right };

    // The stick counts as pushed beyond this much of its reach, and as let go below kLetGo (the
    // gap keeps a stick resting near the edge from stepping twice).
    static constexpr float kDeadZone = 0.5f;
    static constexpr float kLetGo = 0.35f;
    // Held one way, the stick steps once, again after kRepeatDelay, then every kRepeatInterval.
    static constexpr double kRepeatDelay = 0.4;
    static constexpr double kRepeatInterval = 0.12;

    static Key KeyOf(Button b);

    // A button gone down.
    void Press(Button b, std::vector<InputEvent>& out) const { out.push_back(InputEvent::KeyDown(KeyOf(b))); }
    // The left stick as it stands at `now` (seconds): x to the right, y downward, each from -1
    // to 1. Called once a frame; appends the arrow steps due since the last call.
    void Stick(float x, float y, double now, std::vector<InputEvent>& out);

private:
    bool held_ = false;
    Key arrow_ = Key::Up;
    double next_ = 0;  // when the held stick steps again
};
