// Frames drawn by the real renderer (OpenGL ES on SDL's offscreen surface) take no heap memory
// once warm: a game at rest, a drag with the pointer moving (the log lines of its preview cells
// included), and a line clear with its points
// rising and fading over the board, whose labels move and change colour every frame.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/BlockMoveMent.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "scene/ScorePopups.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"
#include "tests/desktop/OffscreenOptions.h"
#include "tests/desktop/VideoDriverSkip.h"
#include "tools/AllocationCounter.h"

namespace {

// Drawn whole every frame, as a window draws, and drawing again only what changed, as the
// offscreen surface does.
class RenderedFrameAllocationTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        SdlBackend::Options o = OffscreenOptions();
        o.redrawChanges = GetParam();
        OPEN_OR_SKIP(backend, o);
    }
    void TearDown() override { Close(); }
    void Close() {
        if (!session) return;
        backend.Detach();
        session.reset();
    }
    // A game in progress as the play button leaves it, drawn on the offscreen surface.
    Engine& Fresh() {
        Close();
        data = std::make_unique<TempDir>();
        StorePrefs(data->path, {{"Tutorial", 1}});
        SessionOptions so;
        so.dataDir = data->path;
        so.seed = 7;
        so.assetDir = TESSALINE_ASSET_DIR;
        session = std::make_unique<Session>(&backend, so);
        backend.Attach(session->engine());
        UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
        GamePlay::I()->CreateGameBoard();
        Frames(40);
        return session->engine();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Frame() {
        session->engine().Frame(1.f / 60.f);
        backend.Present();
    }

    SdlBackend backend;
    std::unique_ptr<TempDir> data;
    std::unique_ptr<Session> session;
};

TEST_P(RenderedFrameAllocationTest, WarmDrawnFramesTakeNoHeapMemory) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void(int)> frame;
        bool logs = false;   // the frames write log lines, which must cost no heap memory either
        bool still = false;  // nothing on screen changes
    };
    std::unique_ptr<Pointer> held;
    Vec2 a, b;
    // What the popups did in the measured frames: they must have been on screen, moving and fading.
    int popupFrames = 0;
    float lowest = 1e9f, highest = -1e9f, faintest = 2, strongest = -1;
    auto watchPopups = [&] {
        for (const ScorePopups::Slot& s : session->engine().Find("ScorePopups")->GetComponent<ScorePopups>()->slots) {
            if (!s.object->ActiveInHierarchy() || s.label->color.a <= 0) continue;
            ++popupFrames;
            float y = s.label->gameObject().GetComponent<RectTransform>()->anchoredPosition.y;
            lowest = std::min(lowest, y), highest = std::max(highest, y);
            faintest = std::min(faintest, s.label->color.a), strongest = std::max(strongest, s.label->color.a);
        }
    };
    const Case cases[] = {
        {"an idle game frame",
         [&] {
             Fresh();
             Frames(120);
         },
         [&](int) { Frame(); }, false, true},
        {"a drag frame with the pointer moving",
         [&] {
             held = std::make_unique<Pointer>(Pointer{Fresh()});
             held->DownOn(*GamePlay::I()->blockQList.front());
             held->Move(4, 3);
             a = held->Pixel(4, 3);
             b = held->Pixel(6, 5);
             for (int i = 0; i < 60; ++i) held->Send(InputEvent::Type::PointerMove, (i & 1) ? a : b);
         },
         [&](int i) {
             held->Send(InputEvent::Type::PointerMove, (i & 1) ? a : b);
             backend.Present();
         },
         true},
        {"a frame of a line clear with its points rising",
         [&] {
             Pointer ptr{Fresh()};
             GamePlay& gp = *GamePlay::I();
             gp.ResetQBlock();
             Frame();
             SceneObject* bar = QueueBarThatClearsRow(gp, 3);
             Frames(36);
             ptr.Place(*bar, 3, 0);
             ASSERT_EQ(gp.gamePlayBoard[3][7], 0) << "the row did not clear";
             Frames(10);  // the piece goes and a new queue is made: not part of the clear
         },
         [&](int) {
             Frame();
             watchPopups();
         }},
    };
    for (const Case& c : cases) {
        c.setUp();
        Log& log = session->engine().log;
        log.TakeNew();
        size_t before = AllocationCount();
        int calls = 0;
        for (int i = 0; i < 40; ++i) {
            c.frame(i);
            calls += backend.drawCalls();
        }
        size_t allocations = AllocationCount() - before;
        const size_t lines = log.TakeNew().size();
        if (c.still && GetParam())
            EXPECT_EQ(calls, 0) << c.what << ": draws where nothing changed";
        else
            EXPECT_GT(calls, 0) << c.what << ": nothing was drawn";
        EXPECT_EQ(allocations, 0u) << c.what << ": heap allocations in 40 drawn frames (" << lines
                                   << " log lines written)";
        if (c.logs) {
            EXPECT_GE(lines, 40u) << c.what << ": the moves wrote no preview cells' lines";
        }
    }
    // The clear's frames are only a test of the popups if they showed, rose and faded meanwhile.
    EXPECT_GE(popupFrames, 40) << "the points were not on screen through the measured frames";
    EXPECT_GT(highest - lowest, 50) << "the points did not rise: from " << lowest << " to " << highest;
    EXPECT_GT(strongest - faintest, 0.3f) << "the points did not fade: alpha from " << strongest << " to " << faintest;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, RenderedFrameAllocationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ChangesOnly" : "Whole";
                         });

}  // namespace
#endif
