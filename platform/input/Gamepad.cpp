#include "platform/input/Gamepad.h"

#include <cmath>

Key Gamepad::KeyOf(Button b) {
    switch (b) {
        case Button::A:
            return Key::Enter;
        case Button::B:
        case Button::Start:
            return Key::Back;
        case Button::LeftShoulder:
            return Key::ShiftTab;
        case Button::RightShoulder:
            return Key::Tab;
        case Button::Up:
            return Key::Up;
        case Button::Down:
            return Key::Down;
        case Button::Left:
            return Key::Left;
        case Button::Right:
            return Key::Right;
    }
    return Key::Back;
}

void Gamepad::Stick(float x, float y, double now, std::vector<InputEvent>& out) {
    // The axis it leans along more is the way it points; a diagonal is not two steps.
    bool across = std::fabs(x) >= std::fabs(y);
    float lean = across ? std::fabs(x) : std::fabs(y);
    Key arrow = across ? (x > 0 ? Key::Right : Key::Left) : (y > 0 ? Key::Down : Key::Up);
    if (held_ && (lean < kLetGo || (arrow != arrow_ && lean >= kDeadZone))) held_ = false;
    if (!held_) {
        if (lean < kDeadZone) return;
        held_ = true;
        arrow_ = arrow;
        next_ = now + kRepeatDelay;
        out.push_back(InputEvent::KeyDown(arrow));
        return;
    }
    // Still held its way (or turning, not yet beyond the dead zone the other way).
    if (now < next_) return;
    out.push_back(InputEvent::KeyDown(arrow_));
    // One step a frame at most: a stall of the loop is not a run of steps.
    next_ += kRepeatInterval;
    if (next_ <= now) next_ = now + kRepeatInterval;
}
