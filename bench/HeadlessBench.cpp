// The game's own work per frame, without drawing: the headless backend, the real scene.
// A frame of a drag with the pointer moving, a frame of a game at rest, the frames of a line
// clear, and a whole record-setting game played by a simple player, counting the times the
// preferences reach the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/AllocationCounter.h"
#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "persistence/SaveData.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/Session.h"
#include "tests/Player.h"
#include "ui/UIManager.h"

namespace {

struct HeadlessGame {
    explicit HeadlessGame(int tutorialDone = 1, uint64_t seed = 4) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tessaline-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        {
            Paths paths = Paths::Under(dir);
            if (std::string why; !paths.Create(why)) std::abort();
            Preferences store;
            store.Open(paths.config + "/prefs.json", nullptr);
            store.SetInt("Tutorial", tutorialDone);
        }
        SessionOptions o;
        o.dataDir = dir;
        o.seed = seed;
        session = std::make_unique<Session>(&backend, o);
    }
    ~HeadlessGame() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Engine& e() { return session->engine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e().Frame(HeadlessBackend::kFrameTime);
    }
    void StartGame() {
        UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
        GamePlay::I()->CreateGameBoard();
        Frames(40);
    }
    std::string dir;
    HeadlessBackend backend;
    std::unique_ptr<Session> session;
};

void HeadlessDragFrame(benchmark::State& state) {
    HeadlessGame g;
    g.StartGame();
    Pointer ptr{g.e()};
    ptr.DownOn(*GamePlay::I()->blockQList.front());
    ptr.Move(4, 3);
    g.Frames(30);
    if (!BlockMoveMent::curentBlockMoveMent) {
        state.SkipWithError("no piece is held");
        return;
    }
    Vec2 a = ptr.Pixel(4, 3), b = ptr.Pixel(6, 5);
    long frames = 0;
    size_t before = AllocationCount();
    for (auto _ : state) {
        g.e().PushEvent(InputEvent::PointerMove((frames & 1) ? a : b));
        g.e().Frame(HeadlessBackend::kFrameTime);
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(AllocationCount() - before) / double(frames) : 0;
}

void HeadlessIdleGameFrame(benchmark::State& state) {
    HeadlessGame g;
    g.StartGame();
    g.Frames(120);
    long frames = 0;
    size_t before = AllocationCount();
    for (auto _ : state) {
        g.e().Frame(HeadlessBackend::kFrameTime);
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(AllocationCount() - before) / double(frames) : 0;
}

// The frames after a drop that completes a row: the cubes' clip, the score counting up.
void HeadlessLineClear(benchmark::State& state) {
    double allocs = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<HeadlessGame>();
        g->StartGame();
        GamePlay& gp = *GamePlay::I();
        gp.ResetQBlock();
        g->Frames(1);
        SceneObject* bar = QueueBarThatClearsRow(gp, 3);
        g->Frames(36);
        Pointer ptr{g->e()};
        ptr.DownOn(*bar);
        ptr.Move(1.5f * 0 + 0.2f, 1.65f * 3 + 0.3f - 2.2f);
        ptr.Up();
        if (gp.gamePlayBoard[3][7] != 0) {
            state.SkipWithError("the row did not clear");
            break;
        }
        // The piece goes and a new queue is made 0.1 s after the drop: that is not the clear.
        g->Frames(10);
        state.ResumeTiming();
        size_t before = AllocationCount();
        g->Frames(50);
        allocs += double(AllocationCount() - before);
        frames += 50;
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = frames ? allocs / frames : 0;
}

// A first game on a fresh store: every point scored passes the best so far.
void HeadlessRecordGame(benchmark::State& state) {
    double writes = 0, placements = 0, score = 0, gameWrites = 0, played = 0;
    for (auto _ : state) {
        HeadlessGame g;
        g.StartGame();
        Player player{{g.e()}};
        long start = g.e().prefs.diskWrites();
        const long gameStart = SaveData::I()->diskWrites();
        const double from = g.e().realtime;
        int placed = 0;
        while (placed < 60 && !GamePlay::I()->isGameOver && player.PlaceBest()) ++placed;
        g.Frames(120);
        writes += double(g.e().prefs.diskWrites() - start);
        gameWrites += double(SaveData::I()->diskWrites() - gameStart);
        played += g.e().realtime - from;
        placements += placed;
        score += g.e().prefs.GetInt("HighScore", 0);
    }
    double runs = double(state.iterations());
    state.counters["pref_writes"] = writes / runs;
    state.counters["placements"] = placements / runs;
    state.counters["high_score"] = score / runs;
    // The saved game is kept after every placement, flushed at most once a second.
    state.counters["game_writes_per_second"] = played > 0 ? gameWrites / played : 0;
}

}  // namespace

BENCHMARK(HeadlessDragFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(HeadlessIdleGameFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(HeadlessLineClear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HeadlessRecordGame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
