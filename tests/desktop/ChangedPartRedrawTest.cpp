// A frame draws again only the box of what changed since the frame before, over that frame's
// pixels: on the offscreen surface, which keeps them, and in a window, whose frame is kept in a
// framebuffer of its own (single-sampled with the shaders' smooth edges, or multisampled) and
// copied to the window's buffer. Whatever the game does, every frame the window shows must then
// be exactly the picture that drawing it whole gives: a stale pixel anywhere is a fault a player
// would see.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/GamePlay.h"
#include "platform/engine/Camera.h"
#include "platform/engine/TouchBox.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"
#include "tests/desktop/OffscreenOptions.h"
#include "tests/desktop/VideoDriverSkip.h"
#include "ui/ThemeButton.h"
#include "ui/ThemeManager.h"
#include "ui/UIManager.h"

namespace {

// The surface a frame is drawn on: offscreen, or a window (SDL's offscreen driver stands in
// for the display) with its frame multisampled by this many samples.
struct Surface {
    const char* name;
    bool window;
    int samples;
};

class ChangedPartRedrawTest : public ::testing::TestWithParam<Surface> {
protected:
    void SetUp() override {
        SdlBackend::Options o = OffscreenOptions(360, 640);
        o.offscreen = !GetParam().window;
        o.samples = GetParam().samples;
        OPEN_OR_SKIP(backend, o);
        ASSERT_EQ(backend.samples(), GetParam().samples) << "the frame is not sampled as asked";
        StorePrefs(data.path, {{"Tutorial", 1}});
        SessionOptions so;
        so.dataDir = data.path;
        so.seed = 11;
        so.assetDir = TESSALINE_ASSET_DIR;
        session = std::make_unique<Session>(&backend, so);
        backend.Attach(session->engine());
        backend.onFrameDrawn = [this] { Compare(); };
    }
    void TearDown() override {
        if (!session) return;
        backend.Detach();
        session.reset();
    }
    Engine& e() { return session->engine(); }

    // One frame as the player gets it.
    void Step() {
        e().Frame(1.f / 60.f);
        backend.Present();
    }
    // The frame just drawn against the same state drawn whole over it.
    void Compare() {
        ++frame;
        const Damage d = backend.lastDamage();
        if (d.whole)
            ++whole;
        else if (d.box.Empty())
            ++untouched;
        else
            ++parts;
        if (!backend.ReadFrame(shown, false) || !backend.ReadFrame(expected, true) || shown.size() != expected.size()) {
            ADD_FAILURE() << "frame " << frame << ": cannot read the frame back";
            return;
        }
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < shown.size(); i += 4)
            if (std::memcmp(&shown[i], &expected[i], 3) != 0 && wrong++ == 0) first = i;
        if (wrong == 0 || mismatches.size() >= 5) return;
        const int w = int(backend.ScreenSize().x), px = int(first / 4);
        std::ostringstream s;
        s << "frame " << frame << " (" << stage << "): " << wrong << " pixels differ, the first at (" << px % w << ", "
          << px / w << ") from the bottom: shown " << int(shown[first]) << "," << int(shown[first + 1]) << ","
          << int(shown[first + 2]) << ", drawn whole " << int(expected[first]) << "," << int(expected[first + 1]) << ","
          << int(expected[first + 2]) << "; the frame drew "
          << (d.whole ? std::string("all")
                      : "the box " + std::to_string(d.box.x0) + "," + std::to_string(d.box.y0) + " to " +
                            std::to_string(d.box.x1) + "," + std::to_string(d.box.y1));
        mismatches.push_back(s.str());
    }
    void Steps(int n) {
        for (int i = 0; i < n && !HasFatalFailure(); ++i) Step();
    }
    void Send(InputEvent::Type type, Vec2 pixel) {
        e().PushEvent(InputEvent::Pointer(type, pixel));
        Step();
    }
    void Tap(const std::string& path) { Tap(driver::At(e(), path), path); }
    void Tap(SceneObject* o, const std::string& path) {
        ASSERT_TRUE(o && o->ActiveInHierarchy()) << path << " does not show";
        UiRect r;
        ASSERT_TRUE(UiRectOf(*o, e().ScreenSize(), r)) << path;
        Vec2 px = CanvasToPixel(*o->GetComponentInParent<Canvas>(), r.Center(), e().ScreenSize());
        Send(InputEvent::Type::PointerDown, px);
        Send(InputEvent::Type::PointerUp, px);
    }
    Vec2 CellPixel(int row, int column) {
        // The held piece stands 2.2 beyond the finger along z: aim at the middle of the cell.
        return e().mainCamera->WorldToScreenPoint({1.5f * float(column), 0, 1.65f * float(row) + 0.2f - 2.2f},
                                                  e().ScreenSize());
    }
    // Picks a queued piece up and drags it a frame at a time over the board to (row, column),
    // where it is let go: it lands if it fits and goes back to the queue if not.
    void Drag(SceneObject& piece, int row, int column, int steps = 16) {
        auto* box = piece.GetComponent<TouchBox>();
        ASSERT_NE(box, nullptr);
        Vec2 from = e().mainCamera->WorldToScreenPoint(piece.TransformPoint(box->center), e().ScreenSize());
        Vec2 to = CellPixel(row, column);
        Send(InputEvent::Type::PointerDown, from);
        for (int i = 1; i <= steps; ++i) {
            float t = float(i) / float(steps);
            // A curve, so that the piece crosses cells where it fits and where it does not.
            Vec2 at{from.x + (to.x - from.x) * t + 40.f * std::sin(t * 3.1416f), from.y + (to.y - from.y) * t};
            Send(InputEvent::Type::PointerMove, at);
        }
        Send(InputEvent::Type::PointerUp, to);
    }
    SceneObject* Queued() {
        for (SceneObject* p : GamePlay::I()->blockQList)
            if (p && p->ActiveInHierarchy()) return p;
        return nullptr;
    }

    SdlBackend backend;
    TempDir data;
    std::unique_ptr<Session> session;
    std::vector<unsigned char> shown, expected;
    std::vector<std::string> mismatches;
    std::string stage;
    int frame = 0, whole = 0, parts = 0, untouched = 0;
};

TEST_P(ChangedPartRedrawTest, EveryFrameOfAGameIsThePictureDrawnWhole) {
    stage = "the home screen";
    Steps(40);
    stage = "the curtain to a new game";
    Tap("HomePanel/Play");
    Steps(130);
    // Drops where the pieces fit and where they do not, each followed by the piece settling or
    // flying back and the queue filling again.
    const int targets[][2] = {{0, 0}, {7, 7}, {3, 2}, {0, 5}, {5, 0}, {4, 4}, {7, 2}, {2, 6}};
    for (const auto& t : targets) {
        stage = "a drag to (" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ")";
        SceneObject* piece = Queued();
        ASSERT_NE(piece, nullptr) << stage << ": no piece in the queue";
        Drag(*piece, t[0], t[1]);
        Steps(30);
        if (HasFatalFailure()) return;
    }
    // A line cleared: its cubes burst, its points rise and fade, the score counts up.
    stage = "a line clear";
    GamePlay& gp = *GamePlay::I();
    gp.ResetQBlock();
    Step();
    SceneObject* bar = QueueBarThatClearsRow(gp, 1);
    Steps(36);
    Drag(*bar, 1, 0);
    EXPECT_EQ(gp.gamePlayBoard[1][7], 0) << "the row did not clear";
    Steps(90);
    // The end of the game: the curtain, the game-over panel and its count-up.
    stage = "the game's end";
    for (auto& row : gp.gamePlayBoard) row.fill(1);
    gp.TestCheckGmaeOver();
    Steps(6 * 60);
    stage = "back home";
    Tap("GameOverPanel/Home");
    Steps(180);
    // Another theme: the background and every colour change at once.
    stage = "the theme screen";
    Tap("HomePanel/Theme");
    Steps(60);
    const Color background = e().mainCamera->backgroundColor;
    Tap(&ThemeManager::I()->themeButtons[2]->gameObject(), "the third theme");
    Steps(30);
    EXPECT_EQ(ThemeManager::I()->CurentTheme(), 2);
    EXPECT_FALSE(e().mainCamera->backgroundColor == background) << "the theme kept its background";
    Tap("ThemePanel/Back");
    Steps(60);

    EXPECT_TRUE(mismatches.empty()) << [&] {
        std::string all;
        for (const std::string& m : mismatches) all += "\n  " + m;
        return all;
    }();
    // Only a test of the boxes if most frames drew one, and some drew all or nothing. A
    // multisampled frame (a GPU's) is drawn whole every time.
    if (GetParam().samples > 0) {
        EXPECT_EQ(whole, frame) << "a multisampled frame drew a part";
        return;
    }
    EXPECT_GT(parts, frame / 3) << "frames that drew a box: " << parts << " of " << frame;
    EXPECT_GT(whole, 0) << "no frame drew everything";
    EXPECT_GT(untouched, 0) << "no frame drew nothing";
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ChangedPartRedrawTest,
                         ::testing::Values(Surface{"Offscreen", false, 0}, Surface{"Window", true, 0},
                                           Surface{"MultisampledWindow", true, 4}),
                         [](const ::testing::TestParamInfo<Surface>& info) { return std::string(info.param.name); });

}  // namespace
#endif
