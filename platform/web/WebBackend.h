#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/input/Gamepad.h"
#include "platform/storage/Log.h"

class Engine;
class SceneRenderer;
class UiRenderer;
class WebAudioOutput;

// The browser backend: a canvas filling the page with a WebGL 2 context (drawn by the same
// OpenGL ES 3 renderer as the desktop), the page's mouse, touch, key and life-cycle events,
// gamepads (the Gamepad API's standard mapping, read once a frame), Web Audio for the mixer, and
// the device services a browser offers.
class WebBackend : public Backend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Creates the WebGL 2 context on the canvas and the renderers. False with a message.
    bool Open(const std::string& canvas, const std::string& assetDir, std::string& error);
    // Connects the engine: the page's events, the sound output and the device services.
    void Attach(Engine& engine);
    void Detach();

    Vec2 ScreenSize() const override { return screen_; }
    void PollEvents(std::vector<InputEvent>& out) override;
    void Render(Engine& engine) override;

    // Follows the canvas's size on the page and the device pixel ratio; called every frame.
    void UpdateScreenSize();

    // What the page's events mean to the game; called from the event callbacks.
    void Pointer(InputEvent::Type type, float cssX, float cssY);
    void KeyDown(Key key);
    bool TextFieldFocused() const;  // a text field of the game takes typed text
    void Pause(bool hidden);
    void Focus(bool gained);
    // The page's WebGL context went away: the game pauses (and saves) and nothing is drawn
    // until it comes back; then every GPU resource is made again and the game goes on.
    void ContextLost();
    void ContextRestored();
    bool contextLost() const { return contextLost_; }

    // The game's log lines on the page's console. A drag writes a line per shadowed cell every
    // frame, and a console message costs as much as a frame's drawing (with the developer tools
    // open, each is also sent to them), so information lines gather and go out as one message
    // a few times a second. An error goes out at once, after the lines before it.
    void Console(const Log::Entry& entry);
    // At the end of a frame, `now` in the page's milliseconds: the gathered lines go out once
    // kConsoleInterval has passed since the last message.
    void FrameEnded(double now);
    void FlushConsole();
    static constexpr double kConsoleInterval = 250;
    // Off while the page's scripted play runs frames: nobody sees those, and every one drawn is
    // work the browser must finish before the next frame it shows (500 of them slowed the page's
    // frames to half a second each for seconds). The page's next frame draws what they did.
    bool draw = true;
    bool mouseDown = false;
    bool fingerDown = false;
    long finger = -1;

private:
    void Listen(bool on);
    void PollGamepads(std::vector<InputEvent>& out);
    struct Pad {
        Gamepad keys;
        bool down[16] = {};  // the standard mapping's buttons as the last frame saw them
    };
    std::vector<Pad> pads_;  // by the page's gamepad index
    std::string canvas_;
    int context_ = 0;
    bool contextLost_ = false;
    bool textField_ = false;  // the page's hidden field has the focus
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<WebAudioOutput> audio_;
    Engine* engine_ = nullptr;
    Vec2 screen_{1, 1};
    double pixelRatio_ = 1;
    std::vector<InputEvent> pending_;
    std::string console_;  // information lines not yet on the console, one per line
    double consoleSent_ = 0;
};
