// A real window session, driven by SDL events as a player's mouse, keyboard and window manager
// send them: it is recorded and replays to the same game headless and offscreen; F11 switches
// desktop fullscreen; a minimized window stops the game's clock.
#ifdef TESSALINE_HAS_DESKTOP
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "app/Desktop.h"
#include "app/Recorder.h"
#include "app/ScriptedPlay.h"
#include "platform/engine/Camera.h"
#include "platform/engine/TouchBox.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

struct Ran {
    int code = -1;
    std::string out, err;
};
Ran Tessaline(const std::string& args) {
    TempDir io;
    std::string cmd =
        "'" + std::string(TESSALINE_BINARY) + "' " + args + " < /dev/null > " + io.path + "/out 2> " + io.path + "/err";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, driver::ReadAll(io.path + "/out"),
            driver::ReadAll(io.path + "/err")};
}

class WindowSession : public ::testing::Test {
protected:
    void SetUp() override {
        StorePrefs(data.path, {{"Tutorial", 1}});
        SdlBackend::Options bo;
        bo.audio = false;
        bo.vsync = false;
        bo.assetDir = TESSALINE_ASSET_DIR;
        OPEN_OR_SKIP(backend, bo);
        SessionOptions so;
        so.dataDir = data.path;
        so.seed = 21;
        so.assetDir = TESSALINE_ASSET_DIR;
        session = std::make_unique<Session>(&backend, so);
        ASSERT_EQ(session->error(), "");
        // Scripted play hears the sounds from its start: as a replay's does, from the scene's.
        probe = std::make_unique<ScriptedPlay>(session->engine(), probeOut, probeErr);
        backend.Attach(session->engine());
    }
    void TearDown() override {
        probe.reset();
        backend.Detach();
        session.reset();
    }
    Engine& engine() { return session->engine(); }
    // Frames of uneven length, as a real loop measures them, with a hitch now and then.
    void Frames(int n) {
        static const float steps[] = {0.0166f, 0.0171f, 0.0159f, 0.0168f, 0.0412f};
        for (int i = 0; i < n; ++i) {
            engine().Frame(steps[frame++ % 5]);
            backend.Present();
        }
    }
    // Drawable pixels to the window's units, which SDL's mouse events carry.
    void Mouse(Uint32 type, Vec2 pixel) {
        Vec2 window = backend.WindowSize(), screen = engine().ScreenSize();
        SDL_Event e{};
        e.type = type;
        int x = int(pixel.x * window.x / screen.x), y = int(pixel.y * window.y / screen.y);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
        }
        SDL_PushEvent(&e);
    }
    void Key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    Vec2 ButtonPixel(const char* panel, const char* button) {
        SceneObject* b = engine().Find(panel)->FindDescendant(button);
        UiRect rect;
        EXPECT_TRUE(UiRectOf(*b, engine().ScreenSize(), rect));
        return CanvasToPixel(*b->GetComponentInParent<Canvas>(), rect.Center(), engine().ScreenSize());
    }
    Vec2 Ground(float x, float z) { return engine().mainCamera->WorldToScreenPoint({x, 0, z}, engine().ScreenSize()); }
    Vec2 PieceCentre(SceneObject* piece) {
        return engine().mainCamera->WorldToScreenPoint(piece->TransformPoint(piece->GetComponent<TouchBox>()->center),
                                                       engine().ScreenSize());
    }

    TempDir data, io;
    SdlBackend backend;
    std::unique_ptr<Session> session;
    std::ostringstream probeOut, probeErr;
    std::unique_ptr<ScriptedPlay> probe;
    int frame = 0;
};

TEST_F(WindowSession, RecordedWindowSessionReplaysHeadlessAndOffscreen) {
    std::string rec = io.path + "/rec", replay = io.path + "/replay";
    std::string played;
    {
        Recorder recorder(engine(), rec, 21);
        Frames(3);
        Vec2 play = ButtonPixel("HomePanel", "Play");
        Mouse(SDL_MOUSEBUTTONDOWN, play);
        Frames(1);
        Mouse(SDL_MOUSEBUTTONUP, play);
        Frames(140);  // the fade, the board, the queue growing in
        GamePlay* gp = GamePlay::I();
        ASSERT_EQ(gp->blockQList.size(), 3u);
        for (int slot : {0, 2}) {
            Vec2 from = PieceCentre(gp->blockQList[size_t(slot == 0 ? 0 : gp->blockQList.size() - 1)]);
            Vec2 to = Ground(slot == 0 ? 1.7f : 6.2f, slot == 0 ? 0.4f : 5.1f);
            Mouse(SDL_MOUSEBUTTONDOWN, from);
            Frames(1);
            for (int step = 1; step <= 4; ++step) {
                Mouse(SDL_MOUSEMOTION, from + (to - from) * (float(step) / 4));
                Frames(1);
            }
            Mouse(SDL_MOUSEBUTTONUP, to);
            Frames(20);
        }
        // The window manager takes the focus away, the player minimizes and comes back.
        WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
        Frames(3);
        WindowEvent(SDL_WINDOWEVENT_RESTORED);
        WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        Frames(10);
        played = probe->State();
    }
    auto state = nlohmann::json::parse(played);
    ASSERT_GT(state["score"].get<int>(), 0) << "the drags should have placed pieces: " << played;
    std::string recording = driver::ReadAll(rec);
    ASSERT_NE(recording.find("event pause"), std::string::npos) << "the minimized window pauses the game";
    std::ofstream(replay) << recording << "state\n";
    for (const char* how : {"--headless", "--offscreen"}) {
        Ran r = Tessaline(std::string(how) + " --script '" + replay + "'");
        if (std::string(how) == "--offscreen" && r.code != 0) SKIP_WITHOUT_VIDEO_DRIVER(NoVideoDriver(r.err), r.err);
        ASSERT_EQ(r.code, 0) << how << ": " << r.err;
        EXPECT_EQ(r.out, played + "\n") << how << "\nplayed:   " << played << "\nreplayed: " << r.out;
    }
}

TEST_F(WindowSession, F11SwitchesDesktopFullscreenOnAndOff) {
    Frames(2);
    const Vec2 windowed = backend.WindowSize();
    probe->State();  // reads away the start's sounds
    const std::string before = probe->State();
    struct Step {
        bool fullscreen;
    } steps[] = {{true}, {false}, {true}, {false}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        Key(SDLK_F11);
        Frames(2);
        EXPECT_EQ(backend.fullscreen(), steps[i].fullscreen) << "after F11 number " << i + 1;
        // The size the next run opens at is the window's own, whatever fullscreen made of it.
        EXPECT_EQ(backend.WindowedSize().x, windowed.x) << "after F11 number " << i + 1;
        EXPECT_EQ(backend.WindowedSize().y, windowed.y) << "after F11 number " << i + 1;
    }
    EXPECT_EQ(backend.WindowSize().x, windowed.x);
    EXPECT_EQ(backend.WindowSize().y, windowed.y);
    EXPECT_EQ(probe->State(), before) << "F11 is the window's key: the game must not see it";
}

TEST_F(WindowSession, AMinimizedWindowStopsTheGamesClock) {
    Frames(5);
    const double time = engine().time, realtime = engine().realtime;
    const long frames = engine().frameCount;
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // The player closes the game from the task bar a moment later.
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    RunWindow(backend, engine());
    closer.join();
    EXPECT_GT(engine().frameCount, frames + 2) << "the loop goes on while minimized";
    // The loop's first frame, before it saw the window go, is the one step the clocks take.
    EXPECT_LE(engine().time - time, 1.0 / 60 + 1e-6);
    EXPECT_LE(engine().realtime - realtime, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(engine().paused);
}

TEST(WindowStart, FullscreenStartsInDesktopFullscreenAndKeepsTheWindowsSize) {
    SdlBackend backend;
    SdlBackend::Options bo;
    bo.audio = false;
    bo.vsync = false;
    bo.fullscreen = true;
    // A size that fits the offscreen driver's 1024 x 768 display: a larger one would be fitted to it.
    bo.width = 480;
    bo.height = 700;
    bo.assetDir = TESSALINE_ASSET_DIR;
    OPEN_OR_SKIP(backend, bo);
    EXPECT_TRUE(backend.fullscreen());
    // What the next run opens at is the size asked for, not the screen's.
    EXPECT_EQ(backend.WindowedSize().x, 480);
    EXPECT_EQ(backend.WindowedSize().y, 700);
    backend.ToggleFullscreen();
    EXPECT_FALSE(backend.fullscreen());
    EXPECT_EQ(backend.WindowSize().x, 480);
    EXPECT_EQ(backend.WindowSize().y, 700);
}

}  // namespace
#endif
