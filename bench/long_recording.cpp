// Writes a long recording for the replay benchmark: a simple player plays game after game
// headless (the play button, then drops of the piece that clears most, each dragged over the
// board a frame at a time, the restart button at each game's end) while the recorder writes
// the run, until it holds the moves (drops of a piece) asked for.
//   long_recording FILE [MOVES]   (default 8000 moves)
// Prints the moves, the pointer moves and the games recorded as one JSON line.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Recorder.h"
#include "core/GamePlay.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Ui.h"
#include "scene/Session.h"
#include "tests/Player.h"

namespace {

struct Run {
    Engine& e;
    long moves = 0;
    void Send(InputEvent::Type type, Vec2 pixel) {
        if (type == InputEvent::Type::PointerMove) ++moves;
        e.PushEvent(InputEvent::Pointer(type, pixel));
        e.Frame(HeadlessBackend::kFrameTime);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.Frame(HeadlessBackend::kFrameTime);
    }
    bool Tap(const std::string& panel, const std::string& name) {
        SceneObject* p = e.Find(panel);
        SceneObject* o = p ? p->FindDescendant(name) : nullptr;
        UiRect r;
        if (!o || !o->ActiveInHierarchy() || !UiRectOf(*o, e.ScreenSize(), r)) return false;
        Vec2 px = CanvasToPixel(*o->GetComponentInParent<Canvas>(), r.Center(), e.ScreenSize());
        Send(InputEvent::Type::PointerDown, px);
        Send(InputEvent::Type::PointerUp, px);
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: long_recording FILE [MOVES]\n");
        return 2;
    }
    const long wanted = argc > 2 ? std::atol(argv[2]) : 8000;
    std::string dir = (std::filesystem::temp_directory_path() / "tessaline-rec-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    {
        Paths paths = Paths::Under(dir);
        if (std::string why; !paths.Create(why)) std::abort();
        Preferences store;
        store.Open(paths.config + "/prefs.json", nullptr);
        store.SetInt("Tutorial", 1);
    }
    long drops = 0, games = 0, moves = 0;
    {
        HeadlessBackend backend;
        SessionOptions o;
        o.dataDir = dir;
        o.seed = 7;
        Session session(&backend, o);
        Engine& e = session.engine();
        Recorder recorder(e, argv[1], 7);
        Run run{e};
        run.Frames(30);
        if (!run.Tap("HomePanel", "Play")) return 1;
        run.Frames(150);
        ++games;
        while (drops < wanted) {
            GamePlay& gp = *GamePlay::I();
            if (gp.isGameOver) {
                run.Frames(6 * 60);
                if (!run.Tap("GameOverPanel", "Restart")) return 1;
                run.Frames(150);
                ++games;
                continue;
            }
            // The player's choice, dragged as a quick finger does: 10 pointer moves along a curve.
            SceneObject* best = nullptr;
            int bestRow = 0, bestColumn = 0, bestLines = -1;
            for (SceneObject* piece : gp.blockQList) {
                auto* move = piece->GetComponent<BlockMoveMent>();
                const Rules::Shape* shape = move ? Player::ShapeOf(move->blockSeter) : nullptr;
                if (!shape) continue;
                for (int row = 0; row < 8; ++row)
                    for (int column = 0; column < 8; ++column) {
                        if (!Rules::FitsAt(gp.gamePlayBoard, *shape, row, column)) continue;
                        int lines = Player::LinesCompleted(gp.gamePlayBoard, *shape, row, column);
                        if (lines > bestLines) best = piece, bestRow = row, bestColumn = column, bestLines = lines;
                    }
            }
            if (!best) {
                run.Frames(10);  // the end of the frame finds the game over
                if (!gp.isGameOver) return 1;
                continue;
            }
            auto* box = best->GetComponent<TouchBox>();
            Vec2 from = e.mainCamera->WorldToScreenPoint(best->TransformPoint(box->center), e.ScreenSize());
            Vec2 to = e.mainCamera->WorldToScreenPoint(
                {1.5f * float(bestColumn) + 0.2f, 0, 1.65f * float(bestRow) + 0.3f - 2.2f}, e.ScreenSize());
            run.Send(InputEvent::Type::PointerDown, from);
            for (int i = 1; i <= 10; ++i) {
                float t = float(i) / 10.f;
                run.Send(InputEvent::Type::PointerMove,
                         {from.x + (to.x - from.x) * t + 60.f * std::sin(t * 3.1416f), from.y + (to.y - from.y) * t});
            }
            run.Send(InputEvent::Type::PointerUp, to);
            run.Frames(12);
            ++drops;
        }
        moves = run.moves;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("{\"moves\": %ld, \"pointer_moves\": %ld, \"games\": %ld}\n", drops, moves, games);
    return 0;
}
