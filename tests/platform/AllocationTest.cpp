// Frames of the game take no heap memory once warm: a game at rest, a drag with the pointer
// moving (the log lines each preview cell writes included), and a line clear.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/BlockMoveMent.h"
#include "platform/storage/Log.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"
#include "tools/AllocationCounter.h"

namespace {

class AllocationTest : public GameTest {
protected:
    struct Count {
        size_t allocations = 0;
        size_t logLines = 0;  // lines the game wrote meanwhile
    };
    Count Measure(int frames, const std::function<void(int)>& frame) {
        Log& log = engine().log;
        log.TakeNew();
        size_t before = AllocationCount();
        for (int i = 0; i < frames; ++i) frame(i);
        Count c;
        c.allocations = AllocationCount() - before;
        c.logLines = log.TakeNew().size();
        return c;
    }
};

TEST_F(AllocationTest, WarmFramesTakeNoHeapMemory) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void(int)> frame;
        bool logs = false;  // the frames write log lines, which must cost no heap memory either
    };
    std::unique_ptr<Pointer> held;
    Vec2 a, b;
    auto fresh = [&] {
        Boot();
        StartGame();
        Frames(40);
        held = std::make_unique<Pointer>(Pointer{engine()});
        return std::ref(*held);
    };
    const Case cases[] = {
        {"an idle game frame",
         [&] {
             fresh();
             Seconds(2);
         },
         [&](int) { Frames(1); }},
        {"a drag frame with the pointer moving",
         [&] {
             Pointer& ptr = fresh();
             ptr.DownOn(*gp().blockQList.front());
             ptr.Move(4, 3);
             a = ptr.Pixel(4, 3);
             b = ptr.Pixel(6, 5);
             for (int i = 0; i < 60; ++i) ptr.Send(InputEvent::Type::PointerMove, (i & 1) ? a : b);
         },
         [&](int i) { held->Send(InputEvent::Type::PointerMove, (i & 1) ? a : b); }, true},
        {"a frame of a line clear",
         [&] {
             Pointer& ptr = fresh();
             gp().ResetQBlock();
             Frames(1);
             SceneObject* bar = QueueBarThatClearsRow(gp(), 3);
             Seconds(0.6f);
             ptr.Place(*bar, 3, 0);
             ASSERT_EQ(gp().gamePlayBoard[3][7], 0) << "the row did not clear";
             Frames(10);  // the piece goes and a new queue is made: not part of the clear
         },
         [&](int) { Frames(1); }},
    };
    for (const Case& c : cases) {
        c.setUp();
        Count n = Measure(40, c.frame);
        EXPECT_EQ(n.allocations, 0u) << c.what << ": heap allocations in 40 frames (" << n.logLines
                                     << " log lines written)";
        if (c.logs) {
            EXPECT_GE(n.logLines, 40u) << c.what << ": the moves wrote no preview cells' lines";
        }
    }
}

}  // namespace
