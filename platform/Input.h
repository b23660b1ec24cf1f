#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Math.h"

enum class Key { Back, S, L, D, Count };

// What the backend tells the engine, in the order it happened.
struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, Pause, Resume, FocusGained, FocusLost, Quit };
    Type type;
    Vec2 position;      // pixels, for pointer events
    int pointerId = 0;  // 0 for the mouse and the first finger
    Key key = Key::Back;
};

// Keys gone down this frame.
class Input {
public:
    bool GetKeyDown(Key k) const { return down_[size_t(k)]; }
    bool multiTouchEnabled = true;

    void BeginFrame() { down_.fill(false); }
    void SetDown(Key k) { down_[size_t(k)] = true; }
    // Taken by a screen over the game, so that what lies below does not see it too.
    void Consume(Key k) { down_[size_t(k)] = false; }

private:
    std::array<bool, size_t(Key::Count)> down_{};
};

// Sees what comes into a run, so that it can be written down and played again: each frame's
// time step with the events its input step handles, and the events handled at once outside it.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void Frame(float realDt, const std::vector<InputEvent>& events) = 0;
    virtual void Immediate(const InputEvent& e) = 0;
};
