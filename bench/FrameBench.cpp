// One frame of the game at 1080 x 1920 on the real renderer (SDL's offscreen driver): the
// board with placed cubes, the queue, a piece held over the board with its preview, the score.
// GameFrame drags the piece as a player does, the pointer moving every frame; GameFrameWhole
// does the same drawing every frame whole; GameFrameStill holds the piece where it is.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/BlockMoveMent.h"
#include "core/GamePlay.h"
#include "platform/engine/Camera.h"
#include "platform/engine/TouchBox.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/storage/Log.h"
#include "scene/Session.h"
#include "tools/AllocationCounter.h"
#include "ui/UIManager.h"

namespace {

std::string BenchDataDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessaline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    Engine scratch;
    scratch.paths = Paths::Under(tmpl);
    if (std::string why; !scratch.paths.Create(why)) std::abort();
    scratch.prefs.Open(scratch.paths.config + "/prefs.json", nullptr);
    scratch.prefs.SetInt("Tutorial", 1);
    return tmpl;
}

void Pointer(Engine& e, InputEvent::Type type, Vec3 world) {
    e.PushEvent(InputEvent::Pointer(type, e.mainCamera->WorldToScreenPoint(world, e.ScreenSize())));
    e.Frame(1.f / 60.f);
}

void RunGameFrame(benchmark::State& state, bool moving, bool redrawChanges = true) {
    SdlBackend backend;
    SdlBackend::Options o;
    o.offscreen = true;
    o.width = 1080;
    o.height = 1920;
    o.vsync = false;
    o.audio = false;
    o.userInput = false;
    o.assetDir = TESSALINE_ASSET_DIR;
    o.redrawChanges = redrawChanges;
    std::string error;
    if (!backend.Open(o, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string dir = BenchDataDir();
    SessionOptions so;
    so.dataDir = dir;
    so.seed = 4;
    Session session(&backend, so);
    Engine& e = session.engine();
    backend.Attach(e);
    // A game in progress, as the play button leaves it.
    UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
    GamePlay::I()->CreateGameBoard();
    for (int i = 0; i < 40; ++i) e.Frame(1.f / 60.f);
    // Place the first piece, then hold the next one over the board.
    auto pickUp = [&](SceneObject* piece) {
        Pointer(e, InputEvent::Type::PointerDown, piece->TransformPoint(piece->GetComponent<TouchBox>()->center));
    };
    pickUp(GamePlay::I()->blockQList.front());
    Pointer(e, InputEvent::Type::PointerMove, {0, 0, 0});
    Pointer(e, InputEvent::Type::PointerUp, {0, 0, 0});
    for (int i = 0; i < 30; ++i) e.Frame(1.f / 60.f);
    pickUp(GamePlay::I()->blockQList.front());
    Pointer(e, InputEvent::Type::PointerMove, {6, 0, 4});
    for (int i = 0; i < 30; ++i) {
        e.Frame(1.f / 60.f);
        backend.Present();
    }
    glFinish();
    // The placement's new best reaches the disk some seconds later (the preferences coalesce
    // their writes); that write belongs to the placement, not to the frames of the drag.
    e.prefs.Flush();
    if (!GamePlay::I()->gamePlayBoard[1][0] || !BlockMoveMent::curentBlockMoveMent) {
        state.SkipWithError("the scripted moves did not leave a placed piece and a held one");
        return;
    }

    // A small loop over the board, once around in two seconds, that crosses a cell now and then
    // (so that the landing preview moves too).
    auto loop = [&](long frame) {
        const float a = float(frame) * 6.2831853f / 120.f;
        return Vec3{6 + 1.6f * std::cos(a), 0, 4 + 1.6f * std::sin(a)};
    };
    e.log.TakeNew();
    size_t allocBefore = AllocationCount();
    long frames = 0;
    double drawn = 0;  // the share of the screen drawn, summed over the frames
    const double screen = double(o.width) * double(o.height);
    for (auto _ : state) {
        if (moving)
            Pointer(e, InputEvent::Type::PointerMove, loop(frames));
        else
            e.Frame(1.f / 60.f);
        backend.Present();
        glFinish();  // the frame is done when the GPU is done
        const Damage& d = backend.lastDamage();
        drawn += d.whole ? 1.0 : double(d.box.Area()) / screen;
        ++frames;
    }
    size_t allocs = AllocationCount() - allocBefore;
    // A move where the piece fits logs each cell of the preview it resets: the allocations above
    // include those lines, counted here so that the table shows they were written.
    const double lines = double(e.log.TakeNew().size());
    state.counters["draw_calls"] = backend.drawCalls();
    state.counters["vertices"] = double(backend.verticesDrawn());
    state.counters["scene_triangles"] = double(backend.sceneTrianglesDrawn());
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0;
    state.counters["log_lines_per_frame"] = frames ? lines / double(frames) : 0;
    state.counters["screen_drawn"] = frames ? drawn / double(frames) : 0;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void GameFrame(benchmark::State& state) { RunGameFrame(state, true); }
void GameFrameStill(benchmark::State& state) { RunGameFrame(state, false); }
// The same drag with every frame drawn whole, as a window whose buffers keep nothing draws it.
void GameFrameWhole(benchmark::State& state) { RunGameFrame(state, true, false); }

// The floor of a frame on the same surface: a 1080 x 1920 offscreen window with a depth
// buffer, cleared, presented and finished.
void FloorFrame(benchmark::State& state) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 1080, 1920, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        state.SkipWithError(SDL_GetError());
        SDL_Quit();
        return;
    }
    SDL_GL_SetSwapInterval(0);
    for (auto _ : state) {
        glClearColor(0.11f, 0.14f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace

BENCHMARK(GameFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(GameFrameWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(GameFrameStill)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(FloorFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
