// SDL's events as the game receives them: pointers in drawable pixels, one finger, the keys and
// the window's life.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/SdlInput.h"

namespace {

using T = InputEvent::Type;

// Builds a left-button or motion event in window units. SDL_Event is a union, so the fields must
// go into the member that matches the type: motion for a move, button for a press or a release.
// `which` tells a real mouse (0 here) from the copies SDL makes of touches, which carry
// SDL_TOUCH_MOUSEID.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}
// Unlike the mouse, a finger's x and y are fractions of the window from 0 to 1, so (0.5, 0.25)
// means pixel (540, 480) on the fixture's 1080 x 1920 drawable. The id ties a finger's down,
// motion and up together.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// `repeat` marks the copies a held key sends, and `mod` carries Shift: Tab and Shift+Tab share one
// keysym and differ only there.
SDL_Event KeyDown(SDL_Keycode k, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}
// Only the kind of window event is filled in; the window id and the two data fields stay zero.
SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Each test gets a fresh fixture, so a held finger, a leaning stick or a quit request never leaks
// from one test into the next. Within a test, `input` lives on from one Feed to the next, and
// several tests count on that.
class SdlInputTest : public ::testing::Test {
protected:
    // A window of 540 x 960 units on a screen of twice the density.
    void SetUp() override { input.SetSizes({540, 960}, {1080, 1920}); }
    // Translates the events in order into one list, which then holds just what this call gave.
    // `paused` is handed on unchanged with each event: a Pause that comes out does not turn it on
    // for the events after it.
    std::vector<InputEvent> Feed(std::initializer_list<SDL_Event> events, bool paused = false) {
        std::vector<InputEvent> out;
        for (const auto& e : events) input.Translate(e, paused, out);
        return out;
    }
    SdlInput input;
};

// The drawable is twice the window's size, so the press at (100, 200) comes out at (200, 400).
// Five events go in and three come out: the moves before the press and after the release are
// dropped.
TEST_F(SdlInputTest, MouseDragIsOnePointerInDrawablePixels) {
    auto out =
        Feed({Mouse(SDL_MOUSEMOTION, 10, 10), Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), Mouse(SDL_MOUSEMOTION, 150, 260),
              Mouse(SDL_MOUSEBUTTONUP, 160, 270), Mouse(SDL_MOUSEMOTION, 170, 280)});
    // A move with no button held is no drag.
    ASSERT_EQ(out.size(), 3u);
    const struct {
        T type;
        Vec2 at;
    } expected[] = {{T::PointerDown, {200, 400}}, {T::PointerMove, {300, 520}}, {T::PointerUp, {320, 540}}};
    // The ASSERT on the size above keeps this index inside `expected`.
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].type, expected[i].type) << i;
        EXPECT_FLOAT_EQ(out[i].position.x, expected[i].at.x) << i;
        EXPECT_FLOAT_EQ(out[i].position.y, expected[i].at.y) << i;
        EXPECT_EQ(out[i].pointerId, 0);
    }
}

TEST_F(SdlInputTest, FirstFingerOnlyAndNoMouseCopiesOfTouches) {
    // Finger 7 comes first and owns the pointer. The mouse press at (270, 240) is the same spot in
    // window units, (0.5, 0.25) of 540 x 960, and carries the touch id, so it must not press
    // twice. Finger 8 goes down, moves and lifts while 7 is held; its lift in particular must not
    // end 7's drag.
    auto out = Feed({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Mouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID),
                     Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f),
                     Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), Finger(SDL_FINGERUP, 8, 0.2f, 0.2f),
                     Finger(SDL_FINGERUP, 7, 0.75f, 0.5f)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, T::PointerDown);
    EXPECT_FLOAT_EQ(out[0].position.x, 540);
    EXPECT_FLOAT_EQ(out[0].position.y, 480);
    EXPECT_EQ(out[1].type, T::PointerMove);
    // Half of the drawable's height of 1920; the release below is at 0.75 of its width, 810.
    EXPECT_FLOAT_EQ(out[1].position.y, 960);
    EXPECT_EQ(out[2].type, T::PointerUp);
    EXPECT_FLOAT_EQ(out[2].position.x, 810);
    // Once the first finger is up, the next touch is followed.
    auto next = Feed({Finger(SDL_FINGERDOWN, 9, 0, 0)});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].type, T::PointerDown);
}

TEST_F(SdlInputTest, KeysOfTheGame) {
    const struct {
        SDL_Keycode sdl;
        Key key;
    } cases[] = {{SDLK_ESCAPE, Key::Back},
                 {SDLK_AC_BACK, Key::Back},
                 {SDLK_s, Key::S},
                 {SDLK_l, Key::L},
                 {SDLK_d, Key::D},
                 {SDLK_TAB, Key::Tab},
                 {SDLK_RETURN, Key::Enter},
                 {SDLK_KP_ENTER, Key::Enter},
                 {SDLK_SPACE, Key::Space},
                 {SDLK_UP, Key::Up},
                 {SDLK_DOWN, Key::Down},
                 {SDLK_LEFT, Key::Left},
                 {SDLK_RIGHT, Key::Right},
                 {SDLK_1, Key::Num1},
                 {SDLK_KP_2, Key::Num2},
                 {SDLK_3, Key::Num3},
                 {SDLK_BACKSPACE, Key::Backspace}};
    {
        // Shift+Tab stands apart from the table because the table's keys are fed without a
        // modifier.
        auto out = Feed({KeyDown(SDLK_TAB, false, KMOD_LSHIFT)});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].key, Key::ShiftTab);
    }
    for (const auto& c : cases) {
        auto out = Feed({KeyDown(c.sdl)});
        ASSERT_EQ(out.size(), 1u) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(out[0].type, T::KeyDown);
        EXPECT_EQ(out[0].key, c.key) << SDL_GetKeyName(c.sdl);
    }
    // SDLK_x has no key in the game. SDLK_s has one in the table above, so here only the repeat
    // flag can silence it.
    EXPECT_TRUE(Feed({KeyDown(SDLK_x), KeyDown(SDLK_s, /*repeat=*/true)}).empty());
}

// `which` is the pad's instance id. The default of 0 is the id that the unplugging event below
// names.
SDL_Event PadButton(Uint8 button, bool down = true, SDL_JoystickID which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = button;
    return e;
}
// One event carries one axis, so a stick position takes two of them. Values run from -32768 to
// 32767, and on the vertical axis positive is down.
SDL_Event PadAxis(Uint8 axis, Sint16 value, SDL_JoystickID which = 0) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

TEST_F(SdlInputTest, ControllerButtonsAreTheKeysTheyStandFor) {
    const struct {
        Uint8 button;
        Key key;
    } cases[] = {{SDL_CONTROLLER_BUTTON_A, Key::Enter},           {SDL_CONTROLLER_BUTTON_B, Key::Back},
                 {SDL_CONTROLLER_BUTTON_START, Key::Back},        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::ShiftTab},
                 {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::Tab}, {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
                 {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}};
    for (const auto& c : cases) {
        // Press and release go in together, so a size of one also shows that the release gives no
        // key.
        auto out = Feed({PadButton(c.button), PadButton(c.button, false)});
        ASSERT_EQ(out.size(), 1u) << "button " << int(c.button) << ": one key, on the way down";
        EXPECT_EQ(out[0].type, T::KeyDown);
        EXPECT_EQ(out[0].key, c.key) << "button " << int(c.button);
    }
    EXPECT_TRUE(Feed({PadButton(SDL_CONTROLLER_BUTTON_Y), PadButton(SDL_CONTROLLER_BUTTON_GUIDE)}).empty());
    // This stays off for the rest of the test, so cases that expect keys have to come before it.
    input.userInput = false;
    EXPECT_TRUE(Feed({PadButton(SDL_CONTROLLER_BUTTON_A)}).empty()) << "a script plays: the pad is not heard";
}

// The left stick at each time (seconds), and the arrows it gives there. Full reach is 32767.
TEST_F(SdlInputTest, LeftStickStepsPastItsDeadZoneThenRepeats) {
    // The rows are one continuous run: each depends on the stick state and the time of the last
    // step left by those before it, so they cannot be reordered. The push at 0.1 s gives nothing
    // 0.2 s later and a step 0.4 s later, so the first delay lies between those. After the step at
    // 0.5 s, 0.05 s is too soon for a repeat and 0.12 s is enough.
    const struct {
        double at;
        Sint16 x, y;
        std::vector<Key> keys;
    } steps[] = {
        {0.0, 10000, 0, {}},            // inside the dead zone
        {0.1, 30000, 0, {Key::Right}},  // pushed: at once
        {0.3, 30000, 0, {}},            // before the repeat delay
        {0.5, 30000, 0, {Key::Right}},  // the delay passed
        {0.55, 30000, 0, {}},
        {0.62, 30000, 0, {Key::Right}},  // then at the repeat rate
        {2.0, 30000, 0, {Key::Right}},   // a stalled loop: one step, not a run of them
        {2.05, 30000, 0, {}},
        {2.1, 14000, 0, {}},               // eased towards the middle, not let go: no new step
        {2.2, 8000, 0, {}},                // let go
        {2.3, 22000, 0, {Key::Right}},     // pushed again: at once
        {2.35, 22000, -26000, {Key::Up}},  // turned up: the way it leans more, at once
        {2.4, 0, 0, {}},
        {2.5, -30000, 0, {Key::Left}},
        {2.6, 0, 0, {}},
        {2.7, 0, 30000, {Key::Down}},
    };
    for (const auto& s : steps) {
        auto out = Feed({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, s.x), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, s.y)});
        // Tick appends to what Feed returned, so a key given by the axis events themselves would
        // be caught as well as one given by the clock.
        input.Tick(s.at, out);
        std::vector<Key> got;
        for (auto& e : out) got.push_back(e.key);
        EXPECT_EQ(got, s.keys) << "at " << s.at << " s, stick (" << s.x << ", " << s.y << ")";
    }
    // The window losing the focus with the stick held: SDL says no more of it, and it stops.
    Feed({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000)});
    // The last row left the vertical axis at 30000 and nothing has moved it since, so the stick
    // now leans both ways. The check counts the step and does not name its direction.
    std::vector<InputEvent> held;
    input.Tick(2.8, held);
    ASSERT_EQ(held.size(), 1u);
    // `held` is replaced by Feed's output, then both ticks append to it. The one at 3.5 s comes
    // 0.7 s after the last step, well past the repeat delay, so a stick still taken as held would
    // make the list longer than the lone FocusLost.
    held = Feed({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    input.Tick(2.9, held);
    input.Tick(3.5, held);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].type, T::FocusLost);
    // A pad unplugged with its stick held steps no more.
    Feed({PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000)});
    std::vector<InputEvent> out;
    input.Tick(3.6, out);
    ASSERT_EQ(out.size(), 1u);
    // For a removal, `which` is the instance id of the pad, and it must match the one PadAxis
    // used.
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    gone.cdevice.which = 0;
    out = Feed({gone});
    // 0.4 s after the step at 3.6 s, the same gap that gave the first repeat in the table, so
    // silence here means the stick was let go.
    input.Tick(4.0, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(SdlInputTest, ScriptedRunsIgnoreThePlayer) {
    input.userInput = false;
    EXPECT_TRUE(
        Feed({Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), Finger(SDL_FINGERDOWN, 1, 0, 0), KeyDown(SDLK_ESCAPE)}).empty());
    // A replay brings its own pauses and focus: the real window's life stays out of it.
    EXPECT_TRUE(Feed({Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED)}).empty());
    // The event is held back but the flag still follows the real window.
    EXPECT_TRUE(input.minimized);
    EXPECT_TRUE(Feed({Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_FOCUS_GAINED)}).empty());
    EXPECT_FALSE(input.minimized);
}

TEST_F(SdlInputTest, WindowLifeBecomesPauseResumeAndFocus) {
    // Six events give four: the second MINIMIZED and the second RESTORED change nothing, so Pause
    // and Resume come once each.
    auto out = Feed({Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED),
                     Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED),
                     Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    const T expected[] = {T::FocusLost, T::Pause, T::Resume, T::FocusGained};
    ASSERT_EQ(out.size(), std::size(expected));
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].type, expected[i]) << i;
    // No resize event is among those fed, yet the size must be marked as changed by now.
    EXPECT_TRUE(input.sizeChanged);
}

TEST_F(SdlInputTest, ClosingTheWindowPausesFirstUnlessPaused) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto out = Feed({quit});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, T::Pause);
    EXPECT_TRUE(input.quitRequested);
    // `paused` is still false in this call, so the silence comes from the request that `input`
    // already remembers and not from the engine's state.
    EXPECT_TRUE(Feed({quit}).empty()) << "a second close asks nothing more";

    // A new input is needed, as the fixture's has already taken its quit. With the engine paused
    // there is no second Pause, but the request must still be recorded.
    SdlInput minimizedFirst;
    std::vector<InputEvent> none;
    minimizedFirst.Translate(quit, /*enginePaused=*/true, none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(minimizedFirst.quitRequested);
}

}  // namespace
#endif
