#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/GamePlay.h"
#include "platform/audio/Audio.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/Session.h"
#include "ui/UIManager.h"

// A fresh data directory per test, removed afterwards.
class TempDir {
public:
    // Under `base` when given (a memory file system, for tests that write a lot), else under
    // the temporary directory.
    explicit TempDir(const std::string& base = "") {
        std::filesystem::path under =
            base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
        std::string tmpl = (under / "tessaline-test-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        if (!made) std::abort();
        path = made;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// Preferences as an earlier run left them under a data directory.
inline void StorePrefs(const std::string& dataDir, std::initializer_list<std::pair<const char*, int>> prefs) {
    Paths paths = Paths::Under(dataDir);
    std::string why;
    if (!paths.Create(why)) ADD_FAILURE() << why;
    Preferences store;
    store.Open(paths.config + "/prefs.json", nullptr);
    for (auto& [k, v] : prefs) store.SetInt(k, v);
}

// The real game scene on the headless backend: 1/60 s frames, a 1080 x 1920 screen.
class GameTest : public ::testing::Test {
protected:
    // Builds the scene. Preferences given here are stored before the scene starts.
    void Boot(std::initializer_list<std::pair<const char*, int>> prefs = {{"Tutorial", 1}}, uint64_t seed = 7) {
        session.reset();
        StorePrefs(dir.path, prefs);
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = seed;
        o.services = services;
        session = std::make_unique<Session>(&backend, o);
        played.clear();
        felt.clear();
        engine().audio.observer = [this](const Mixer::Played& p) { played.push_back(p); };
        engine().device.vibrationObserver = [this](int ms) { felt.push_back(ms); };
    }
    Engine& engine() { return session->engine(); }
    // A game in progress as the play button leaves it: the game-play panel alone, the board built.
    void StartGame() {
        UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
        gp().CreateGameBoard();
    }
    GamePlay& gp() { return *GamePlay::I(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().Frame(HeadlessBackend::kFrameTime);
    }
    void Seconds(float s) {
        double until = engine().time + s;
        while (engine().time + 1e-6 < until) engine().Frame(HeadlessBackend::kFrameTime);
    }
    void TearDown() override { session.reset(); }

    TempDir dir;
    HeadlessBackend backend;
    // Puts services in the engine's place before the scene is built; empty: the engine's own.
    std::function<void(Engine&)> services;
    // The sounds asked for and the vibrations felt since Boot, in order.
    std::vector<Mixer::Played> played;
    std::vector<int> felt;
    std::unique_ptr<Session> session;
};
