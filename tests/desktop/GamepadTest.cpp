// A game controller on the desktop, as SDL's virtual joystick: plugged in while a game is on, it
// picks, moves and drops a piece to the same board, score and log as the keys it stands for; it
// records as those keys and replays; the game's vibration rumbles it as the vibration switch says.
#ifdef TESSALINE_HAS_DESKTOP
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Recorder.h"
#include "app/ScriptedPlay.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/desktop/VideoDriverSkip.h"
#include "ui/AudioManager.h"

namespace {

// One press: a key of the keyboard, or what the controller does for the same key.
struct Press {
    SDL_Keycode key;
    enum { Button, StickRight } pad;
    SDL_GameControllerButton button;
};
// The first queued piece (Tab: the right shoulder), two cells right (the D-pad, then the stick),
// one up, dropped (A).
const Press kPresses[] = {{SDLK_TAB, Press::Button, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
                          {SDLK_RIGHT, Press::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
                          {SDLK_RIGHT, Press::StickRight, SDL_CONTROLLER_BUTTON_INVALID},
                          {SDLK_UP, Press::Button, SDL_CONTROLLER_BUTTON_DPAD_UP},
                          {SDLK_RETURN, Press::Button, SDL_CONTROLLER_BUTTON_A}};

// What a game was left with.
struct Outcome {
    std::string state;  // scripted play's state: board, score, queue, held piece
    std::vector<std::string> log;
};

class GamepadTest : public ::testing::Test {
protected:
    void TearDown() override { End(); }
    // The game as a player starts it from the home screen, the window's own input on.
    void Begin(const std::string& recording) {
        StorePrefs(data.path, {{"Tutorial", 1}, {"Vaibrate", 1}});
        SdlBackend::Options bo;
        bo.audio = false;
        bo.vsync = false;
        bo.assetDir = TESSALINE_ASSET_DIR;
        backend = std::make_unique<SdlBackend>();
        OPEN_OR_SKIP(*backend, bo);
        SessionOptions so;
        so.dataDir = data.path;
        so.seed = 21;
        so.assetDir = TESSALINE_ASSET_DIR;
        session = std::make_unique<Session>(backend.get(), so);
        ASSERT_EQ(session->error(), "");
        probe = std::make_unique<ScriptedPlay>(session->engine(), probeOut, probeErr);
        backend->Attach(session->engine());
        if (!recording.empty()) recorder = std::make_unique<Recorder>(session->engine(), recording, 21);
        Frames(3);
        Vec2 play = ButtonPixel("HomePanel", "Play");
        Mouse(SDL_MOUSEBUTTONDOWN, play);
        Frames(1);
        Mouse(SDL_MOUSEBUTTONUP, play);
        Frames(140);  // the fade, the board, the queue grown in
        ASSERT_EQ(GamePlay::I()->blockQList.size(), 3u);
        probe->State();
        session->engine().log.TakeNew();
    }
    void End() {
        recorder.reset();
        probe.reset();
        if (backend) backend->Detach();
        session.reset();
        if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
        pad_ = -1;
        joystick_ = nullptr;
        backend.reset();  // SDL with it
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            session->engine().Frame(1.f / 60);
            backend->Present();
        }
    }
    void Mouse(Uint32 type, Vec2 pixel) {
        Vec2 window = backend->WindowSize(), screen = session->engine().ScreenSize();
        SDL_Event e{};
        e.type = type;
        e.button.x = int(pixel.x * window.x / screen.x);
        e.button.y = int(pixel.y * window.y / screen.y);
        e.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&e);
    }
    Vec2 ButtonPixel(const char* panel, const char* button) {
        SceneObject* b = session->engine().Find(panel)->FindDescendant(button);
        UiRect rect;
        EXPECT_TRUE(UiRectOf(*b, session->engine().ScreenSize(), rect));
        return CanvasToPixel(*b->GetComponentInParent<Canvas>(), rect.Center(), session->engine().ScreenSize());
    }
    // A controller plugged in now, as SDL's virtual joystick; its rumbles are counted.
    void PlugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        desc.userdata = &rumbles_;
        desc.Rumble = [](void* counter, Uint16 low, Uint16 high) {
            if (low || high) ++*static_cast<int*>(counter);  // not the stop when it runs out
            return 0;
        };
        pad_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad_, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(pad_)) << "the virtual joystick should be a game controller";
        Frames(2);  // SDL tells the game of it, and the game opens it
        joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad_));
        ASSERT_NE(joystick_, nullptr) << "the game should have opened the controller plugged in: " << SDL_GetError();
    }
    // A button pressed for a frame and let go; the stick pushed right for a frame and let go.
    void PadPress(const Press& p) {
        if (p.pad == Press::StickRight) {
            SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 30000);
            Frames(1);
            SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 0);
        } else {
            SDL_JoystickSetVirtualButton(joystick_, p.button, 1);
            Frames(1);
            SDL_JoystickSetVirtualButton(joystick_, p.button, 0);
        }
        Frames(1);
    }
    void KeyPress(const Press& p) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = p.key;
        SDL_PushEvent(&e);
        Frames(2);
    }
    // The presses, by keys or by a pad plugged in once the game is on. The session stays for
    // the test to look at; the recording is written as it ends.
    Outcome Play(bool byPad, const std::string& recording = "") {
        Begin(recording);
        if (HasFatalFailure() || IsSkipped()) return {};
        if (byPad) PlugIn();
        for (const Press& p : kPresses) byPad ? PadPress(p) : KeyPress(p);
        Frames(60);
        Outcome o{probe->State(), {}};
        for (auto& l : session->engine().log.TakeNew()) o.log.push_back(l.text);
        recorder.reset();
        return o;
    }

    TempDir data, io;
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Session> session;
    std::ostringstream probeOut, probeErr;
    std::unique_ptr<ScriptedPlay> probe;
    std::unique_ptr<Recorder> recorder;
    int pad_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    int rumbles_ = 0;
};

TEST_F(GamepadTest, APadPluggedInMidGamePlaysAPieceAsTheKeysDo) {
    Outcome byKeys = Play(false);
    if (HasFatalFailure() || IsSkipped()) return;
    End();
    auto state = nlohmann::json::parse(byKeys.state);
    ASSERT_GT(state["score"].get<int>(), 0) << "the keys should have placed the piece: " << byKeys.state;
    std::string rec = io.path + "/rec";
    TempDir second;
    data.path.swap(second.path);  // a fresh start for the same game
    Outcome byPad = Play(true, rec);
    if (HasFatalFailure()) return;
    EXPECT_EQ(byPad.state, byKeys.state);
    EXPECT_EQ(byPad.log, byKeys.log);

    // The game's vibration rumbles the pad, as the switch says.
    AudioManager& audio = *AudioManager::I();
    const struct { int vibration, rumbles; } switches[] = {{1, 1}, {0, 0}, {1, 1}};
    for (auto [vibration, rumbles] : switches) {
        audio.Vaibrate(vibration);
        // SDL only lengthens a rumble that goes on as asked: each case starts from none.
        SDL_JoystickRumble(joystick_, 0, 0, 0);
        rumbles_ = 0;
        audio.MyVibrate();
        EXPECT_EQ(rumbles_, rumbles) << "vibration switched " << (vibration ? "on" : "off");
    }
    End();

    // Recorded as the keys they stand for, and played again headless to the same game.
    std::string recording = driver::ReadAll(rec);
    for (const char* key : {"key tab", "key right", "key up", "key enter"})
        EXPECT_NE(recording.find(key), std::string::npos) << key << " in\n" << recording;
    std::ofstream(io.path + "/replay") << recording << "state\n";
    driver::Run r = driver::RunBinary("--headless --script '" + io.path + "/replay'");
    ASSERT_EQ(r.code, 0) << r.Report();
    // The replay hears the sounds from the start; the game has them from the first press.
    auto game = [](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        j.erase("sounds");
        j.erase("vibrations");
        return j.dump();
    };
    EXPECT_EQ(game(r.out), game(byPad.state));
}

}  // namespace
#endif
