#pragma once

#include <SDL_events.h>

#include <map>
#include <vector>

#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"

// Turns SDL's events into the engine's: the mouse and the first finger become one pointer in
// drawable pixels, Escape and the back key become Back, a game controller's buttons and left
// stick become the keys they stand for (Gamepad), and the window's life becomes pause, resume and
// focus changes.
class SdlInput {
public:
    // Window units and drawable pixels differ on high-DPI screens; pointers are in pixels.
    void SetSizes(Vec2 window, Vec2 drawable) {
        window_ = window;
        drawable_ = drawable;
    }
    // Appends what one SDL event means to the game. `enginePaused`: the game is paused already.
    void Translate(const SDL_Event& ev, bool enginePaused, std::vector<InputEvent>& out);
    // After a frame's events, at `now` (seconds): the arrow steps of the controllers' sticks.
    void Tick(double now, std::vector<InputEvent>& out);
    // SDL's text input (and a touch screen's keyboard) on while a text field has the focus only:
    // otherwise the letters are keys.
    void FollowTextFocus(bool fieldFocused);

    bool userInput = true;       // false: pointer and keys are dropped (a script plays)
    bool quitRequested = false;  // the window was closed
    bool minimized = false;
    bool sizeChanged = false;      // set when the window's size may have changed; the owner clears it
    bool fullscreenAsked = false;  // F11 went down; the owner toggles fullscreen and clears it
    bool exposed = false;          // set when the window must be drawn again; the owner clears it

private:
    Vec2 ToPixels(float x, float y) const { return {x * drawable_.x / window_.x, y * drawable_.y / window_.y}; }
    Vec2 window_{1, 1}, drawable_{1, 1};
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    bool textInput_ = false;
    SDL_FingerID finger_ = 0;
    struct Pad {
        Gamepad keys;
        float x = 0, y = 0;  // the left stick
    };
    std::map<SDL_JoystickID, Pad> pads_;  // by the controller's instance id
};
