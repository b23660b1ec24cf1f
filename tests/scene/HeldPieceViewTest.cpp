// The held piece as the player sees it: through the camera, each of its cubes shows over the
// shadow of the cell it would take, wherever on the board and at every window shape; and while
// it fits, what the drop would complete glows in the theme's accent, and only then.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "platform/engine/MeshRenderer.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"
#include "ui/ThemeManager.h"

namespace {

class HeldPieceViewTest : public GameTest {
protected:
    // A fresh game on `screen` with an empty board and one L of five in the queue.
    SceneObject& Setup(Vec2 screen) {
        backend.SetScreen(screen);
        // The previous shape's last drop was saved with the game: start from an empty board.
        std::filesystem::remove(dir.path + "/GameData.txt");
        Boot();
        StartGame();
        Frames(2);
        gp().ResetQBlock();
        Frames(1);
        SceneObject* piece = gp().CreateBlockQ(int(BlockType::L), 0);
        Frames(40);
        return *piece;
    }
    static MeshRenderer& Renderer(SceneObject* o) { return *o->GetComponent<MeshRenderer>(); }
    Vec2 Pixel(Vec3 world) { return engine().mainCamera->WorldToScreenPoint(world, engine().ScreenSize()); }
    // Where the cube is drawn, on the screen.
    Vec2 Drawn(SceneObject* cube) { return Pixel(cube->WorldPosition() + Renderer(cube).drawOffset); }
};

TEST_F(HeldPieceViewTest, EachCubeShowsOverItsShadowAtTheCornersAndTheMiddleOfTheBoard) {
    const Vec2 shapes[] = {{540, 960}, {1920, 1080}, {1170, 2532}, {844, 390}, {1000, 1000}, {1280, 720}};
    for (Vec2 screen : shapes) {
        const std::string shape = std::to_string(int(screen.x)) + " x " + std::to_string(int(screen.y));
        SceneObject& piece = Setup(screen);
        const BlockMatrix& m = *piece.GetComponent<BlockSeter>()->blockArray;
        const int P = SizeX(m), Q = SizeY(m);
        // 4 pixels at 540 x 960, where a world unit is 40 pixels; as much of the world elsewhere.
        const Camera& cam = *engine().mainCamera;
        const float perUnit = screen.y / (2 * cam.HalfHeight(screen));
        const float tolerance = std::max(4.f, 0.1f * perUnit);
        Pointer ptr{engine()};
        ptr.DownOn(piece);
        const struct { int row, column; } origins[] = {{0, 0}, {0, 8 - P}, {8 - Q, 0}, {8 - Q, 8 - P}, {3, 3}};
        for (auto o : origins)
            // Anywhere inside the origin cell's reach, not only its middle.
            for (float dx : {-0.55f, 0.2f, 0.85f})
                for (float dz : {-0.55f, 0.3f, 1.0f}) {
                    ptr.Move(1.5f * float(o.column) + dx, 1.65f * float(o.row) + dz - 2.2f);
                    Frames(12);
                    size_t child = 0;
                    for (int a = 0; a < P; ++a)
                        for (int b = 0; b < Q; ++b) {
                            if (!m[size_t(a)][size_t(b)]) continue;
                            const int row = o.row + b, column = o.column + a;
                            SceneObject* shadow = gp().shadowBoard[size_t(row)][size_t(column)];
                            ASSERT_TRUE(shadow->ActiveInHierarchy())
                                << shape << ": no shadow on (" << row << ", " << column << ")";
                            Vec2 cube = Drawn(piece.GetChild(child++)), under = Pixel(shadow->WorldPosition());
                            EXPECT_LE(std::hypot(cube.x - under.x, cube.y - under.y), tolerance)
                                << shape << ": origin (" << o.row << ", " << o.column << "), pointer offset (" << dx
                                << ", " << dz << "): the cube for (" << row << ", " << column << ") shows at ("
                                << cube.x << ", " << cube.y << "), its shadow at (" << under.x << ", " << under.y
                                << ")";
                        }
                }
        // Where it is has not changed: at its height, ahead of the finger as the drag puts it.
        EXPECT_FLOAT_EQ(piece.WorldPosition().y, 2) << shape;
        ptr.Up();
        Frames(2);
    }
}

// Off the board the piece follows the finger, as far ahead of it on the screen as on the
// ground; let go, it is drawn where it is again.
TEST_F(HeldPieceViewTest, OffTheBoardItFollowsTheFingerAndLetGoItIsDrawnWhereItIs) {
    SceneObject& piece = Setup({540, 960});
    Pointer ptr{engine()};
    ptr.DownOn(piece);
    ptr.Move(5, -5.5f);  // below the board, over the queue
    Frames(1);
    SceneObject* first = piece.GetChild(0);
    Vec3 w = first->WorldPosition();
    Vec2 ground = Pixel({w.x, 0, w.z}), drawn = Drawn(first);
    EXPECT_LE(std::hypot(drawn.x - ground.x, drawn.y - ground.y), 1.f);
    ptr.Up();
    Frames(1);
    for (auto& cube : piece.children()) EXPECT_EQ(Renderer(cube.get()).drawOffset, Vec3{}) << "back in the queue";
}

// On a landscape screen the camera turns so that the queue stands beside the board: a piece
// taken from it is drawn ahead of the finger, lit, and a tap that lets it go at once sends it
// back, as in portrait.
TEST_F(HeldPieceViewTest, TakenFromBesideTheBoardItIsDrawnAheadOfTheFingerAndATapSendsItBack) {
    SceneObject& piece = Setup({1280, 720});
    const Camera& cam = *engine().mainCamera;
    Pointer ptr{engine()};
    ptr.DownOn(piece);
    ASSERT_EQ(BlockMoveMent::curentBlockMoveMent, piece.GetComponent<BlockMoveMent>());
    const Ray ray = cam.ScreenPointToRay(ptr.at, engine().ScreenSize());
    const Vec3 finger = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    SceneObject* first = piece.GetChild(0);
    const Vec2 drawn = Drawn(first), ahead = Pixel({finger.x, 0, finger.z + 2.0f});
    EXPECT_LE(std::hypot(drawn.x - ahead.x, drawn.y - ahead.y), 2.f)
        << "drawn at (" << drawn.x << ", " << drawn.y << "), the finger's point ahead at (" << ahead.x << ", "
        << ahead.y << ")";
    for (auto& cube : piece.children()) EXPECT_FALSE(Renderer(cube.get()).dimmed) << "dimmed off the board";
    // Beside the board on the screen: right of every cell.
    EXPECT_GT(ptr.at.x, Pixel({0, 0, -0.9f}).x);
    ptr.Up();
    EXPECT_EQ(piece.localPosition, piece.GetComponent<BlockMoveMent>()->startPos) << "a tap placed the piece";
    for (auto& row : gp().gamePlayBoard)
        for (int cell : row) EXPECT_EQ(cell, 0);
}

TEST_F(HeldPieceViewTest, TheLinesADropWouldCompleteGlowInTheAccentWhileItFits) {
    SceneObject& piece = Setup({540, 960});
    const BlockMatrix& m = *piece.GetComponent<BlockSeter>()->blockArray;
    // The cells of the L at origin (0, 0); every other cell of their top row filled.
    int top = 0;
    for (int a = 0; a < SizeX(m); ++a)
        for (int b = 0; b < SizeY(m); ++b)
            if (m[size_t(a)][size_t(b)]) top = std::max(top, b);
    for (int c = 0; c < 8; ++c) {
        bool byPiece = c < SizeX(m) && m[size_t(c)][size_t(top)];
        if (byPiece) continue;
        gp().gamePlayBoard[size_t(top)][size_t(c)] = gp().gamePlayBoard2[size_t(top)][size_t(c)] = 1;
        gp().CubeOf(top, c)->SetActive(true);
    }
    gp().gamePlayBoard[7][7] = gp().gamePlayBoard2[7][7] = 1;  // a cube in no line the drop completes
    gp().CubeOf(7, 7)->SetActive(true);
    const Color accent = ThemeManager::I()->theme[0]->nameLightColor;
    // Tinted towards the accent made lighter: every channel the same part of the way to white.
    auto glowing = [&](SceneObject* o) {
        const Color g = Renderer(o).glow;
        const float t = (g.b - accent.b) / (1 - accent.b);  // the accents are warm: blue has the room
        auto on = [t](float glow, float a) { return std::fabs(glow - (a + (1 - a) * t)) < 1e-3f; };
        return g.a > 0.3f && t > 0.1f && t < 0.7f && on(g.r, accent.r) && on(g.g, accent.g);
    };
    Pointer ptr{engine()};
    ptr.DownOn(piece);
    ptr.Move(0.2f, 0.3f - 2.2f);  // origin (0, 0): completes row `top`
    Frames(2);
    for (int c = 0; c < 8; ++c) {
        if (gp().gamePlayBoard[size_t(top)][size_t(c)]) {
            EXPECT_TRUE(glowing(gp().CubeOf(top, c))) << "cube (" << top << ", " << c << ") of the completed row";
        } else {
            EXPECT_TRUE(glowing(gp().shadowBoard[size_t(top)][size_t(c)])) << "shadow (" << top << ", " << c << ")";
        }
    }
    EXPECT_FALSE(glowing(gp().CubeOf(7, 7))) << "a cube of no completed line";
    for (auto& cube : piece.children()) EXPECT_TRUE(glowing(cube.get())) << "the held piece";

    // Over the empty middle it fits and completes nothing: nothing glows.
    ptr.Move(1.5f * 4 + 0.2f, 1.65f * 4 + 0.3f - 2.2f);
    Frames(2);
    int shadows = 0;
    for (auto& row : gp().shadowBoard)
        for (SceneObject* sh : row) shadows += sh->ActiveInHierarchy();
    ASSERT_GT(shadows, 0) << "the piece fits there";
    for (int c = 0; c < 8; ++c)
        if (gp().gamePlayBoard[size_t(top)][size_t(c)]) {
            EXPECT_FALSE(glowing(gp().CubeOf(top, c))) << c;
        }
    for (auto& cube : piece.children()) EXPECT_FALSE(glowing(cube.get())) << "the held piece, completing nothing";

    // Back on the spot, then off the board: the glow goes with it.
    ptr.Move(0.2f, 0.3f - 2.2f);
    Frames(2);
    ASSERT_TRUE(glowing(piece.GetChild(0)));
    ptr.Move(5, -5.5f);
    Frames(1);
    for (int c = 0; c < 8; ++c)
        if (gp().gamePlayBoard[size_t(top)][size_t(c)]) {
            EXPECT_FALSE(glowing(gp().CubeOf(top, c))) << c;
        }
    for (auto& cube : piece.children()) EXPECT_FALSE(glowing(cube.get()));
}

}  // namespace
