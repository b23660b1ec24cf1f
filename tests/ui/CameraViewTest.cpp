// The scene's camera at every window shape: the whole board and the queue are in view, clear of
// the score, the board as tall as it goes beside the queue on a landscape screen, and the
// pointer lands pieces on the cells it points at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/BlockData.h"
#include "core/BlockSeter.h"
#include "platform/ui/Ui.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"

namespace {

class CameraViewTest : public GameTest {};

TEST_F(CameraViewTest, BoardAndQueueInViewAndThePointerHitsItsCellAtEveryShape) {
    const Vec2 shapes[] = {{540, 960},  {1080, 1920}, {1080, 2400}, {1920, 1080}, {1280, 1024}, {1000, 1000},
                           {1280, 720}, {844, 390},   {1024, 768},  {1170, 2532}, {390, 844},   {800, 600}};
    for (Vec2 screen : shapes) {
        const std::string shape = std::to_string(int(screen.x)) + " x " + std::to_string(int(screen.y));
        backend.SetScreen(screen);
        // A new game each time: the placements of the last one were kept as its saved game.
        std::filesystem::remove(dir.path + "/GameData.txt");
        Boot();
        StartGame();
        Frames(40);
        const Camera& cam = *engine().mainCamera;
        auto expectInView = [&](Vec3 world, const std::string& what) {
            Vec2 px = cam.WorldToScreenPoint(world, screen);
            EXPECT_TRUE(px.x >= 0 && px.x <= screen.x && px.y >= 0 && px.y <= screen.y)
                << shape << ": " << what << " at (" << world.x << ", " << world.y << ", " << world.z
                << ") is off the screen at pixel (" << px.x << ", " << px.y << ")";
        };
        // The board's outer corners, on the ground and as high as its cubes reach (a held piece
        // is drawn over the ground under it), clear of the score.
        SceneObject* score = engine().Find("GamePlayPanel")->FindDescendant("Score");
        ASSERT_NE(score, nullptr);
        UiRect r;
        ASSERT_TRUE(UiRectOf(*score, screen, r));
        const Canvas& canvas = *UIManager::I()->gameObject().GetComponent<Canvas>();
        const Vec2 scoreTopLeft = CanvasToPixel(canvas, {r.x, r.y + r.h}, screen),
                   scoreBottomRight = CanvasToPixel(canvas, {r.x + r.w, r.y}, screen);
        float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
        for (float y : {0.f, 1.3f})
            for (float x : {-0.75f, 11.25f})
                for (float z : {-0.8f, 12.4f}) {
                    expectInView({x, y, z}, "a corner of the board");
                    const Vec2 px = cam.WorldToScreenPoint({x, y, z}, screen);
                    top = std::min(top, px.y), bottom = std::max(bottom, px.y);
                    left = std::min(left, px.x), right = std::max(right, px.x);
                }
        const bool apart =
            bottom < scoreTopLeft.y || top > scoreBottomRight.y || right < scoreTopLeft.x || left > scoreBottomRight.x;
        EXPECT_TRUE(apart) << shape << ": the board (" << left << ", " << top << ") to (" << right << ", " << bottom
                           << ") reaches over the score (" << scoreTopLeft.x << ", " << scoreTopLeft.y << ") to ("
                           << scoreBottomRight.x << ", " << scoreBottomRight.y << ")";
        // Upright, however tall the phone, the board stands close under the best score: no
        // wider gap than about a cell's (a 9:16 screen has about 1 unit).
        if (screen.x < 1.3f * screen.y) {
            SceneObject* best = engine().Find("GamePlayPanel")->FindDescendant("Best");
            ASSERT_NE(best, nullptr);
            UiRect b;
            ASSERT_TRUE(UiRectOf(*best, screen, b));
            const float foot = CanvasToPixel(canvas, {b.x, b.y}, screen).y;
            const float perUnit = screen.y / (2 * cam.HalfHeight(screen));
            EXPECT_GT(top, foot) << shape << ": the board reaches over the best score";
            EXPECT_LE(top - foot, 1.5f * perUnit)
                << shape << ": the gap between the best score and the board, in pixels";
        }
        // Held sideways, the queue stands beside the board, and the board takes most of the
        // height, on a 4:3 screen as on a wide one.
        if (screen.x >= 1.3f * screen.y) {
            EXPECT_GE(bottom - top, 0.8f * screen.y) << shape << ": the board's height";
            for (SceneObject* piece : gp().blockQList)
                for (auto& cube : piece->children())
                    EXPECT_GT(cam.WorldToScreenPoint(cube->WorldPosition(), screen).x, right)
                        << shape << ": queued piece " << piece->name << " not beside the board";
        }
        for (SceneObject* piece : gp().blockQList)
            for (auto& cube : piece->children()) expectInView(cube->WorldPosition(), "queued piece " + piece->name);

        // The pointer, aimed through the camera at a cell, puts the piece's origin there.
        SceneObject& piece = *gp().blockQList.front();
        const BlockMatrix& m = *piece.GetComponent<BlockSeter>()->blockArray;
        const int row = 3, column = 2;
        Pointer{engine()}.Place(piece, row, column);
        for (int i = 0; i < SizeX(m); ++i)
            for (int k = 0; k < SizeY(m); ++k)
                EXPECT_EQ(gp().gamePlayBoard[size_t(row + k)][size_t(column + i)], m[size_t(i)][size_t(k)] ? 1 : 0)
                    << shape << ": board cell (" << row + k << ", " << column + i << ") after a drop on (" << row
                    << ", " << column << ")";
    }
}

}  // namespace
