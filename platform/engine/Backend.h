#pragma once

#include <vector>

#include "platform/input/Input.h"
#include "platform/math/Math.h"

class Engine;

// What the engine needs from a platform: the screen, its events and drawing. The headless
// backend has a fixed screen and draws nothing; the desktop backend opens a window.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Vec2 ScreenSize() const = 0;
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    virtual void Render(Engine& engine) = 0;
};
