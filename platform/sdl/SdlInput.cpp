/*
 * Turns one SDL event at a time into engine input events, appended in the order they arrive.
 * Window and quit events also set public flags, which the owner reads after the call, while
 * pointer and key events depend on private state kept between calls. FollowTextFocus records
 * whether a text field has the focus, and Translate uses that to decide about typed text and key
 * repeats. Mouse and finger share one pointer: whichever goes down first shuts the other out until
 * it is released.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL_keyboard.h>

void SdlInput::FollowTextFocus(bool fieldFocused) {
    // Stored before the early return, because Translate reads it even when SDL's own state already
    // matches.
    textInput_ = fieldFocused;
    if (bool(SDL_IsTextInputActive()) == fieldFocused) return;
    if (fieldFocused)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// One event appends at most one InputEvent. The sizes must have been set first, since pointer
// places are scaled by them.
void SdlInput::Translate(const SDL_Event& ev, bool enginePaused, std::vector<InputEvent>& out) {
    using T = InputEvent::Type;
    auto pointer = [&](T type, Vec2 p) { out.push_back(InputEvent::Pointer(type, p)); };
    auto key = [&](Key k) { out.push_back(InputEvent::KeyDown(k)); };
    auto app = [&](InputEvent e) { out.push_back(e); };
    switch (ev.type) {
        case SDL_QUIT:
            // As a phone sending the app to the background: the game in progress gets saved.
            if (!quitRequested && !enginePaused) app(InputEvent::Paused(true));
            // Set after the test above, so a second quit event adds no second pause.
            quitRequested = true;
            break;
        // A phone's app going to the background and back; a minimized window may have said so.
        case SDL_APP_WILLENTERBACKGROUND:
            if (!enginePaused && userInput) app(InputEvent::Paused(true));
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            // A window still minimized stays paused here; its restore event resumes the game
            // instead.
            if (enginePaused && !minimized && userInput) app(InputEvent::Paused(false));
            break;
        case SDL_WINDOWEVENT:
            // A script (a replay) brings its own pauses and focus changes; the real window's
            // would make it another game.
            if (!userInput && ev.window.event != SDL_WINDOWEVENT_SIZE_CHANGED &&
                ev.window.event != SDL_WINDOWEVENT_RESIZED) {
                // The flag is kept up to date even though no pause is sent, so it is right when
                // the player's input counts again.
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) minimized = true;
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                    minimized = false;
                    sizeChanged = true;
                }
                break;
            }
            // Size events get here during a script too, since a resize changes the drawing and not
            // the game.
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    sizeChanged = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Tested before the flag is set, so a repeated minimize event pauses once.
                    if (!minimized) app(InputEvent::Paused(true));
                    minimized = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // A window can be maximized without having been minimized; only a return from
                    // minimized resumes the game.
                    if (minimized) app(InputEvent::Paused(false));
                    minimized = false;
                    sizeChanged = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    exposed = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    app(InputEvent::Focused(true));
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    app(InputEvent::Focused(false));
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            if (!userInput) break;
            // Touches arrive as finger events; their mouse copies are not a second pointer.
            Uint32 which = ev.type == SDL_MOUSEMOTION ? ev.motion.which : ev.button.which;
            // A real mouse is ignored as well while a finger is down, so the two never mix in one
            // drag.
            if (which == SDL_TOUCH_MOUSEID || fingerDown_) break;
            if (ev.type == SDL_MOUSEMOTION) {
                // Moves count only during a drag; there is no hover. With a window 800 wide and a
                // drawable 1600 wide, x = 100 becomes 200.
                if (mouseDown_) pointer(T::PointerMove, ToPixels(float(ev.motion.x), float(ev.motion.y)));
            } else if (ev.button.button == SDL_BUTTON_LEFT) {
                bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                // A release whose press was never taken, for example one made while a script
                // played, is dropped here, so each PointerUp follows a PointerDown.
                if (down == mouseDown_) break;
                mouseDown_ = down;
                pointer(down ? T::PointerDown : T::PointerUp, ToPixels(float(ev.button.x), float(ev.button.y)));
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!userInput || mouseDown_) break;
            // The first finger only: the game follows one pointer. Finger places are fractions.
            Vec2 p{ev.tfinger.x * drawable_.x, ev.tfinger.y * drawable_.y};
            if (ev.type == SDL_FINGERDOWN) {
                if (fingerDown_) break;
                fingerDown_ = true;
                // Later moves and the release are matched against this id, so a second finger
                // cannot drag or end the touch.
                finger_ = ev.tfinger.fingerId;
                pointer(T::PointerDown, p);
            } else if (fingerDown_ && ev.tfinger.fingerId == finger_) {
                bool up = ev.type == SDL_FINGERUP;
                pointer(up ? T::PointerUp : T::PointerMove, p);
                // Other fingers still on the screen are not taken over; the next pointer starts
                // with a new touch.
                if (up) fingerDown_ = false;
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (userInput && textInput_) out.push_back(InputEvent::Typed(ev.text.text));
            break;
        case SDL_KEYDOWN: {
            if (!userInput) break;
            const SDL_Keycode sym = ev.key.keysym.sym;
            // A held key repeats only where it edits text.
            if (ev.key.repeat && !(textInput_ && (sym == SDLK_BACKSPACE || sym == SDLK_LEFT || sym == SDLK_RIGHT)))
                break;
            // Checked before the plain keys. Repeats were dropped above, so holding the shortcut
            // pastes once.
            if (((sym == SDLK_v && (ev.key.keysym.mod & (KMOD_CTRL | KMOD_GUI))) ||
                 (sym == SDLK_INSERT && (ev.key.keysym.mod & KMOD_SHIFT)))) {
                key(Key::Paste);
                break;
            }
            // Key codes follow the keyboard layout, so the letters are those the player's layout
            // gives, not fixed positions.
            switch (sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    key(Key::Back);
                    break;
                case SDLK_s:
                    key(Key::S);
                    break;
                case SDLK_l:
                    key(Key::L);
                    break;
                case SDLK_d:
                    key(Key::D);
                    break;
                case SDLK_TAB:
                    key(ev.key.keysym.mod & KMOD_SHIFT ? Key::ShiftTab : Key::Tab);
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    key(Key::Enter);
                    break;
                case SDLK_SPACE:
                    key(Key::Space);
                    break;
                case SDLK_UP:
                    key(Key::Up);
                    break;
                case SDLK_DOWN:
                    key(Key::Down);
                    break;
                case SDLK_LEFT:
                    key(Key::Left);
                    break;
                case SDLK_RIGHT:
                    key(Key::Right);
                    break;
                case SDLK_1:
                case SDLK_KP_1:
                    key(Key::Num1);
                    break;
                case SDLK_2:
                case SDLK_KP_2:
                    key(Key::Num2);
                    break;
                case SDLK_3:
                case SDLK_KP_3:
                    key(Key::Num3);
                    break;
                case SDLK_BACKSPACE:
                    key(Key::Backspace);
                    break;
                case SDLK_F11:
                    // Nothing is appended to the output, and a held F11 asks only once because its
                    // repeats never get here.
                    fullscreenAsked = true;  // the window's business, not the game's
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}
