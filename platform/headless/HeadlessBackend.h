#pragma once

#include <functional>

#include "platform/engine/Backend.h"

// No window: a fixed screen, no events of its own, nothing drawn. Sound is mixed into nothing
// so that players finish on time.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(Vec2 screen = {1080, 1920}) : screen_(screen) {}
    Vec2 ScreenSize() const override { return screen_; }
    void SetScreen(Vec2 screen) { screen_ = screen; }
    void PollEvents(std::vector<InputEvent>&) override {}
    void Render(Engine& engine) override;
    static constexpr float kFrameTime = 1.f / 60.f;
    // Called where a real backend would draw: tests look at what a frame shows.
    std::function<void(Engine&)> onRender;

private:
    Vec2 screen_;
};
