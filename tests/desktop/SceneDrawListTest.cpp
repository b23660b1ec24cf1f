// What the renderer draws of the real scene, gathered headless: the soft shadows of the cubes
// and of a held piece (on the ground it shows over), and the dimmed colours of a held piece
// where it does not fit.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/BlockMoveMent.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/gles/SceneDrawList.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"

namespace {

using Shadow = SceneDrawList::Shadow;
using Instance = SceneDrawList::Instance;

class SceneDrawListTest : public GameTest {
protected:
    void SetUp() override {
        Boot();
        StartGame();
        Frames(40);
    }
    const SceneDrawList& Drawn() {
        list.Collect(engine());
        return list;
    }
    // The shadow whose middle lies under the point, or none.
    const Shadow* ShadowUnder(Vec3 p, float within) const {
        for (const Shadow& s : list.shadows)
            if (std::fabs(s.center[0] - p.x) <= within && std::fabs(s.center[2] - p.z) <= within) return &s;
        return nullptr;
    }
    const Instance* CubeAt(Vec3 p) const {
        for (const Instance& i : list.opaque[size_t(Mesh::RoundedCube)])
            if (std::fabs(i.model[12] - p.x) < 1e-4f && std::fabs(i.model[13] - p.y) < 1e-4f &&
                std::fabs(i.model[14] - p.z) < 1e-4f)
                return &i;
        return nullptr;
    }
    // Where a cube is drawn: where it is, or a held one moved along the line of sight.
    static Vec3 DrawnAt(const SceneObject& cube) {
        return cube.WorldPosition() + cube.GetComponent<MeshRenderer>()->drawOffset;
    }
    // The ground a cube shows over: straight behind where it is drawn, along the line of sight.
    Vec3 GroundBehind(const SceneObject& cube) {
        const Vec3 d = DrawnAt(cube), f = engine().mainCamera->Forward();
        return d + f * (d.y / -f.y);
    }
    static std::string At(Vec3 p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
    SceneDrawList list;
};

TEST_F(SceneDrawListTest, AHeldPiecesShadowFallsOnTheGroundItShowsOverAndFollowsIt) {
    SceneObject& piece = *gp().blockQList.front();
    Pointer p{engine()};
    p.DownOn(piece);
    Vec3 before;
    for (Vec3 aim : {Vec3{3, 0, 2}, Vec3{7.5f, 0, 6}, Vec3{0.5f, 0, -6}}) {
        p.Move(aim.x, aim.z);
        Drawn();
        const Vec3 first = piece.GetChild(0)->WorldPosition();
        for (auto& cube : piece.children()) {
            const Vec3 c = cube->WorldPosition();
            const Shadow* s = ShadowUnder(GroundBehind(*cube), 1e-3f);
            ASSERT_NE(s, nullptr) << "no shadow on the ground behind the held cube at " << At(c);
            EXPECT_NEAR(s->center[1], SceneDrawList::kGround, 0.01f) << "a held cube's shadow off the ground";
            // A floating cube's shadow: wider than the cube and fainter than a resting one's.
            EXPECT_GT(s->half[0] + s->soft, cube->LossyScale().x * 0.5f);
            const Instance* drawn = CubeAt(DrawnAt(*cube));
            ASSERT_NE(drawn, nullptr) << "the held cube at " << At(c) << " is not drawn";
            EXPECT_EQ(drawn->occlusion, 0.f) << "a floating cube's foot is darkened as if it stood";
        }
        if (aim.x != 3) {
            const Vec3 moved = first - before;
            EXPECT_GT(std::fabs(moved.x) + std::fabs(moved.z), 1.f) << "the piece did not move";
        }
        before = first;
    }
    // The queued pieces rest on the ground: their shadows are darker, lean away from the light
    // and darken their feet.
    const Vec3 light = SceneDrawList::LightDirection();
    const Shadow* held = ShadowUnder(GroundBehind(*piece.GetChild(0)), 1e-3f);
    ASSERT_NE(held, nullptr);
    for (SceneObject* queued : gp().blockQList) {
        if (queued == &piece) continue;
        for (auto& cube : queued->children()) {
            const Vec3 c = cube->WorldPosition();
            const Shadow* s = ShadowUnder(c, 0.5f);
            ASSERT_NE(s, nullptr) << "no shadow near the queued cube at " << At(c);
            EXPECT_GT(s->opacity, held->opacity) << "a resting cube's shadow is fainter than a floating one's";
            EXPECT_GT((s->center[0] - c.x) * -light.x + (s->center[2] - c.z) * -light.z, 0.f)
                << "the shadow of the cube at " << At(c) << " leans towards the light";
            const Instance* drawn = CubeAt(DrawnAt(*cube));
            ASSERT_NE(drawn, nullptr);
            EXPECT_GT(drawn->occlusion, 0.f) << "a resting cube's foot is not darkened";
        }
    }
}

TEST_F(SceneDrawListTest, OnlyShownCubesThrowShadowsAndADimmedOneIsDrawnDarkerInItsOwnMaterial) {
    Pointer p{engine()};
    p.Place(*gp().blockQList.front(), 1, 0);
    // The placed piece's own cubes are hidden in the frame of the drop; the board's show it.
    int shown = 0;
    for (auto& row : gp().blockBoard)
        for (SceneObject* cell : row) shown += cell->GetChild(0)->activeSelf();
    ASSERT_GT(shown, 0);
    Drawn();
    for (auto& row : gp().blockBoard)
        for (SceneObject* cell : row) {
            SceneObject* cube = cell->GetChild(0);
            const Vec3 c = cube->WorldPosition();
            EXPECT_EQ(ShadowUnder(c, 0.5f) != nullptr, cube->activeSelf())
                << cell->name << (cube->activeSelf() ? ": a shown cube without a shadow" : ": a hidden cube's shadow");
        }
    Frames(30);

    // Held over its own kind where it cannot go: drawn at a fixed fraction of its material.
    SceneObject& piece = *gp().blockQList.front();
    p.DownOn(piece);
    p.Move(0.2f, 1.65f + 0.3f - 2.2f);
    bool fits = false;
    for (auto& row : gp().shadowBoard)
        for (SceneObject* s : row) fits = fits || s->activeSelf();
    ASSERT_FALSE(fits) << "the held piece fits over the placed one";
    Drawn();
    for (auto& cube : piece.children()) {
        const auto* mr = cube->GetComponent<MeshRenderer>();
        ASSERT_TRUE(mr->dimmed);
        const Instance* drawn = CubeAt(DrawnAt(*cube));
        ASSERT_NE(drawn, nullptr);
        const Color m = mr->material->color;
        EXPECT_NEAR(drawn->color[0], m.r * SceneDrawList::kDim, 1e-6f);
        EXPECT_NEAR(drawn->color[1], m.g * SceneDrawList::kDim, 1e-6f);
        EXPECT_NEAR(drawn->color[2], m.b * SceneDrawList::kDim, 1e-6f);
        EXPECT_EQ(drawn->color[3], m.a) << "a dimmed cube turned translucent";
    }
    // Over free cells it is drawn in its material again.
    p.Move(6, 6);
    Drawn();
    for (auto& cube : piece.children()) {
        const Instance* drawn = CubeAt(DrawnAt(*cube));
        ASSERT_NE(drawn, nullptr);
        const Color m = cube->GetComponent<MeshRenderer>()->material->color;
        EXPECT_EQ(drawn->color[0], m.r);
        EXPECT_EQ(drawn->color[1], m.g);
        EXPECT_EQ(drawn->color[2], m.b);
    }
}

}  // namespace
#endif
