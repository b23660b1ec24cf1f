// The game's drag frame in a real window, as a player gets it: the board with a placed piece,
// the queue, a piece held over the board and dragged in a small loop, the pointer moving every
// frame. The window is opened as the game opens its own (the same surface and sampling), and
// each frame is made, drawn and shown as the game's loop does.
//   --size WxH    the window (default 540x960)
//   --paced       the game's own pace (the display's refresh, or 60 a second where the swap
//                 does not wait), as in real play; otherwise frames as fast as they go
//   --seconds S   how long to measure, after a second of warming up (default 3)
// Prints one JSON line, as bench/window_floor does: frames, frame_ms (wall time per frame) and
// cpu_ms (CPU time of all the process's threads per frame, the renderer's included), with the
// share of the screen drawn again per frame and the samples of the window's pixels.
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Desktop.h"
#include "core/BlockMoveMent.h"
#include "core/GamePlay.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TouchBox.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/Session.h"
#include "ui/UIManager.h"

namespace {

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Pointer(Engine& e, InputEvent::Type type, Vec3 world) {
    e.PushEvent(InputEvent::Pointer(type, e.mainCamera->WorldToScreenPoint(world, e.ScreenSize())));
}

}  // namespace

int main(int argc, char** argv) {
    int w = 540, h = 960;
    bool paced = false;
    double seconds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &w, &h);
        else if (std::strcmp(argv[i], "--paced") == 0)
            paced = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
    }
    SdlBackend::Options o = WindowOptions();
    o.width = w;
    o.height = h;
    o.vsync = paced;
    o.audio = false;
    o.userInput = false;
    o.assetDir = TESSALINE_ASSET_DIR;
    SdlBackend backend;
    std::string error;
    if (!backend.Open(o, error)) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 1;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "tessaline-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    {
        Engine scratch;
        scratch.paths = Paths::Under(dir);
        if (std::string why; !scratch.paths.Create(why)) std::abort();
        scratch.prefs.Open(scratch.paths.config + "/prefs.json", nullptr);
        scratch.prefs.SetInt("Tutorial", 1);
    }
    int code = 0;
    {
        SessionOptions so;
        so.dataDir = dir;
        so.seed = 4;
        so.assetDir = TESSALINE_ASSET_DIR;
        Session session(&backend, so);
        Engine& e = session.engine();
        backend.Attach(e);
        long frames = 0;
        double drawn = 0;
        auto frame = [&] {
            e.Frame(1.f / 60.f);
            backend.Present();
            // The game's loop, but for the events, which come from here rather than from SDL:
            // a frame that changed nothing would sleep until an SDL event that never comes.
            if (paced && e.frameChanged()) backend.WaitForNextFrame(e);
            const Damage& d = backend.lastDamage();
            const Vec2 screen = backend.ScreenSize();
            drawn += d.whole ? 1.0 : double(d.box.Area()) / double(screen.x * screen.y);
            ++frames;
        };
        auto frameMoving = [&](long n) {
            const float a = float(n) * 6.2831853f / 120.f;
            Pointer(e, InputEvent::Type::PointerMove, {6 + 1.6f * std::cos(a), 0, 4 + 1.6f * std::sin(a)});
            frame();
        };
        // A game in progress, as the play button leaves it: one piece placed, the next held.
        UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
        GamePlay::I()->CreateGameBoard();
        for (int i = 0; i < 40; ++i) frame();
        auto pickUp = [&](SceneObject* piece) {
            Pointer(e, InputEvent::Type::PointerDown, piece->TransformPoint(piece->GetComponent<TouchBox>()->center));
            frame();
        };
        pickUp(GamePlay::I()->blockQList.front());
        Pointer(e, InputEvent::Type::PointerMove, {0, 0, 0});
        frame();
        Pointer(e, InputEvent::Type::PointerUp, {0, 0, 0});
        frame();
        for (int i = 0; i < 30; ++i) frame();
        pickUp(GamePlay::I()->blockQList.front());
        if (!GamePlay::I()->gamePlayBoard[1][0] || !BlockMoveMent::curentBlockMoveMent) {
            std::fprintf(stderr, "window_bench: the scripted moves did not leave a placed piece and a held one\n");
            code = 1;
        } else {
            long n = 0;
            for (double end = Seconds(CLOCK_MONOTONIC) + 1; Seconds(CLOCK_MONOTONIC) < end;) frameMoving(n++);
            frames = 0;
            drawn = 0;
            const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            while (Seconds(CLOCK_MONOTONIC) < wall0 + seconds) frameMoving(n++);
            const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
            std::printf(
                "{\"frames\": %ld, \"frame_ms\": %.3f, \"cpu_ms\": %.3f, \"screen_drawn\": %.4f, \"samples\": %d}\n",
                frames, wall / double(frames) * 1000, cpu / double(frames) * 1000, drawn / double(frames),
                backend.samples());
        }
        backend.Detach();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return code;
}
