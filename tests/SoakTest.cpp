// A long seeded session of random play on the real scene: presses, drags and releases
// anywhere, taps on every showing button (themes and settings among them), the back key,
// pause, resume and focus changes. After every event the game's invariants hold. The events,
// TESSALINE_SOAK_EVENTS of them (100,000 by default; the sanitizer build of the test run plays
// 200,000), are shared by ten runs of their own seeds, so that they run side by side. The seed
// comes from TESSALINE_SOAK_SEED (each run adds its number); a failure prints its seed.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/BlockMoveMent.h"
#include "persistence/GameData.h"
#include "persistence/SaveData.h"
#include "platform/storage/Files.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

long FromEnv(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

void Buttons(SceneObject& o, std::vector<SceneObject*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (o.GetComponent<Button>()) out.push_back(&o);
    for (auto& child : o.children()) Buttons(*child, out);
}

constexpr int kRuns = 10;

class SoakTest : public GameTest, public testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        Files::SetChangeHook(nullptr);
        GameTest::TearDown();
    }

    // Everything that must be true between any two events; empty when it all is.
    std::string Broken() {
        GamePlay& g = gp();
        UIManager& ui = *UIManager::I();
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                int cell = g.gamePlayBoard[size_t(r)][size_t(c)], preview = g.gamePlayBoard2[size_t(r)][size_t(c)];
                std::string at = " at (" + std::to_string(r) + ", " + std::to_string(c) + ")";
                if (cell < 0 || cell > 2) return "board value " + std::to_string(cell) + at;
                if (preview < 0 || preview > 2) return "preview value " + std::to_string(preview) + at;
                // The preview is the board and the shadow of the held piece.
                if (g.gameType == GameType::RealGame && cell == 1 && preview != 1)
                    return "the preview misses a cube" + at;
            }
        if (g.blockQList.size() > 3) return std::to_string(g.blockQList.size()) + " queued pieces";
        std::set<std::string> names;
        for (SceneObject* p : g.blockQList) {
            if (!p) return "an empty queue slot";
            if (!names.insert(p->name).second) return "two queued pieces named " + p->name;
        }
        if (BlockMoveMent* held = BlockMoveMent::curentBlockMoveMent) {
            bool queued = false;
            for (SceneObject* p : g.blockQList) queued = queued || (p && &held->gameObject() == p);
            if (!queued) return "the held piece " + held->gameObject().name + " is not in the queue";
        }
        if (ui.Score() < 0) return "score " + std::to_string(ui.Score());
        if (g.gameType == GameType::RealGame && ui.HighScore() < ui.Score())
            return "best " + std::to_string(ui.HighScore()) + " below the score " + std::to_string(ui.Score());
        return savedGameBroken;
    }

    std::string savedGameBroken;
};

TEST_P(SoakTest, RandomPlayKeepsTheGameWhole) {
    const long events = FromEnv("TESSALINE_SOAK_EVENTS", 100000) / kRuns;
    const uint64_t seed =
        uint64_t(FromEnv("TESSALINE_SOAK_SEED", long(std::random_device{}() & 0x7fffffff))) + uint64_t(GetParam());
    SCOPED_TRACE("seed " + std::to_string(seed) + ": TESSALINE_SOAK_SEED=" + std::to_string(seed) +
                 " plays it again as Runs/0");
    // The saves of a long run stay in memory where it can: flushing to a disk is not what this
    // test is about, and it would spend most of its time waiting for one.
    TempDir data(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "");
    StorePrefs(data.path, {{"Tutorial", 1}});
    SessionOptions options;
    options.dataDir = data.path;
    options.seed = seed;
    session = std::make_unique<Session>(&backend, options);
    Frames(1);
    // Every saved game the run writes must load.
    const size_t materials = SaveData::I()->blockMaterial.size();
    Files::SetChangeHook([&](const std::string& path) {
        if (!path.ends_with("/GameData.txt") || !savedGameBroken.empty()) return;
        std::string text = driver::ReadAll(path);
        if (text.ends_with('\n')) text.pop_back();
        std::string why;
        if (!text.empty() && !GameData::FromText(text, materials, why))
            savedGameBroken = "a saved game that does not load (" + why + "): " + text;
    });

    std::mt19937_64 draw(seed);
    auto pick = [&](int n) { return int(draw() % uint64_t(n)); };
    const Vec2 screen = engine().ScreenSize();
    auto anywhere = [&] { return Vec2{float(pick(int(screen.x))), float(pick(int(screen.y)))}; };
    auto push = [&](InputEvent::Type t, Vec2 at) { engine().PushEvent(InputEvent::Pointer(t, at)); };
    std::vector<SceneObject*> showing;
    std::string last;
    int bestScore = 0;
    for (long i = 0; i < events; ++i) {
        switch (pick(14)) {
            case 0:
            case 1:
                last = "press";
                push(InputEvent::Type::PointerDown, anywhere());
                break;
            case 2:
            case 3:
            case 4:
                last = "drag";
                push(InputEvent::Type::PointerMove, anywhere());
                break;
            case 5:
                last = "release";
                push(InputEvent::Type::PointerUp, anywhere());
                break;
            case 6:
            case 7:
            case 8: {
                showing.clear();
                for (auto& root : engine().roots()) Buttons(*root, showing);
                if (showing.empty()) break;
                SceneObject* b = showing[size_t(pick(int(showing.size())))];
                last = "tap " + b->name;
                (void)driver::Tap(engine(), b, b->name, driver::Cover::Allowed);
                break;
            }
            case 9:
                last = "back key";
                engine().PushEvent(InputEvent::KeyDown(Key::Back));
                break;
            case 10:
                last = pick(2) ? "pause" : "resume";
                engine().Dispatch(InputEvent::Paused(last == "pause"));
                break;
            case 12:
            case 13: {
                // A press on a queued piece, as a player picks one up; the drags and releases
                // that follow carry it anywhere.
                auto& queue = gp().blockQList;
                SceneObject* piece = queue.empty() ? nullptr : queue[size_t(pick(int(queue.size())))];
                auto* box = piece ? piece->GetComponent<TouchBox>() : nullptr;
                if (!box || !engine().mainCamera) break;
                last = "press piece " + piece->name;
                push(InputEvent::Type::PointerDown,
                     engine().mainCamera->WorldToScreenPoint(piece->TransformPoint(box->center), screen));
                if (pick(2)) {
                    // Half the time carried over a random cell of the board and let go there.
                    Frames(1);
                    Vec3 cell{1.5f * float(pick(8)), 0, 1.65f * float(pick(8)) + 0.2f - 2.2f};
                    Vec2 to = engine().mainCamera->WorldToScreenPoint(cell, screen);
                    last += " dropped on the board";
                    push(InputEvent::Type::PointerMove, to);
                    Frames(1);
                    push(InputEvent::Type::PointerUp, to);
                }
                break;
            }
            case 11:
                last = pick(2) ? "focus lost" : "focus gained";
                engine().Dispatch(InputEvent::Focused(last != "focus lost"));
                break;
        }
        // Mostly a frame between events, now and then long enough for a fade or a game's end.
        Frames(pick(20) == 0 ? 1 + pick(120) : 1);
        std::string broken = Broken();
        ASSERT_EQ(broken, "") << "after event " << i + 1 << " (" << last << ")";
        bestScore = std::max(bestScore, UIManager::I()->Score());
    }
    EXPECT_GT(bestScore, 0) << "the random play placed pieces";
    session.reset();  // before its data directory goes
}

INSTANTIATE_TEST_SUITE_P(Runs, SoakTest, testing::Range(0, kRuns));

}  // namespace
