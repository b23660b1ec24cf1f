// The piece queue and the pieces' looks.
#include <gtest/gtest.h>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "persistence/SaveData.h"
#include "platform/engine/Camera.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/TouchBox.h"
#include "platform/storage/Files.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"

namespace {

class QueueTest : public GameTest {
protected:
    void Start() {
        Boot();
        StartGame();
    }
    // Names in queue order, which show both which pieces are left and that the remaining ones
    // moved up.
    std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (SceneObject* p : gp().blockQList) n.push_back(p->name);
        return n;
    }
};

TEST_F(QueueTest, ANewQueueHasThreePiecesThatGrowIn) {
    Start();
    ASSERT_EQ(Names(), (std::vector<std::string>{"0", "1", "2"}));
    // The three slots lie 4.25 apart, with the middle one at 0.25.
    const float xs[] = {-4.0f, 0.25f, 4.5f};
    for (size_t i = 0; i < 3; ++i) {
        SceneObject* p = gp().blockQList[i];
        EXPECT_EQ(p->localPosition, (Vec3{xs[i], 0, 0}));
        EXPECT_EQ(p->GetComponent<BlockMoveMent>()->startPos, (Vec3{xs[i], 0, 0}));
        // A piece has its final position from the start and only its scale is animated, so
        // startPos is already right while the piece is still invisible.
        EXPECT_EQ(p->localScale, (Vec3{0, 0, 0}));
        EXPECT_EQ(p->parent(), gp().blockQ);
    }
    Seconds(0.25f);
    // The growth runs to 0.8 in half a second, so a linear one would stand at 0.4 here.
    float half = gp().blockQList[0]->localScale.x;
    EXPECT_GT(half, 0.4f);  // eases out: more than half way at half time
    EXPECT_LT(half, 0.8f);
    Seconds(0.25f);
    for (SceneObject* p : gp().blockQList) EXPECT_FLOAT_EQ(p->localScale.x, 0.8f);
}

TEST_F(QueueTest, EveryPieceHasItsShapeCubesAndTouchBox) {
    Start();
    for (SceneObject* p : gp().blockQList) {
        auto* seter = p->GetComponent<BlockSeter>();
        ASSERT_NE(seter, nullptr);
        EXPECT_EQ(seter->blockArray, BlockData::GetBlock(seter->blockType, seter->blockIndex));
        const BlockMatrix& m = *seter->blockArray;
        int filled = 0;
        for (auto& col : m)
            for (int v : col) filled += v != 0;
        // Empty cells of the matrix get no cube, so the children count the filled cells, not the
        // area of the shape.
        EXPECT_EQ(int(p->childCount()), filled);
        auto* box = p->GetComponent<TouchBox>();
        // The box is two units larger than the shape along x and z: a bar with SizeX 4 and SizeY 1
        // gets 6 by 1 by 3.
        EXPECT_EQ(box->size, (Vec3{float(SizeX(m) + 2), 1, float(SizeY(m) + 2)}));
        EXPECT_EQ(box->center, (Vec3{-0.5f, 0.5f, -0.5f}));
        // One colour per piece.
        auto* first = p->GetChild(0)->GetComponent<MeshRenderer>();
        for (auto& cube : p->children()) EXPECT_EQ(cube->GetComponent<MeshRenderer>()->material, first->material);
    }
}

TEST_F(QueueTest, TheSameSeedDealsTheSamePieces) {
    // Each call runs a complete session of its own, so two calls with one seed share nothing but
    // that seed.
    auto deal = [&](uint64_t seed) {
        TearDown();
        Boot({{"Tutorial", 1}}, seed);
        StartGame();
        std::vector<int> d;
        for (SceneObject* p : gp().blockQList) {
            auto* s = p->GetComponent<BlockSeter>();
            // Type and variant packed into one number: type 3 with index 1 gives 31. Variants stay
            // below 10, so two different pieces cannot give the same number.
            d.push_back(int(s->blockType) * 10 + s->blockIndex);
        }
        return d;
    };
    EXPECT_EQ(deal(11), deal(11));
}

// Every family of the catalogue, in each of its four variants, comes up over the first queues of
// many games, and no family is dealt much more or less often than a tenth of the time.
TEST_F(QueueTest, OverManySeedsEveryFamilyAndVariantIsDealt) {
    constexpr int kFamilies = 10, kVariants = 4, kSeeds = 200;
    int dealt[kFamilies][kVariants] = {};
    int pieces = 0;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        TearDown();
        // The product wraps modulo 2^64. As the factor is odd, the 200 seeds stay distinct, and
        // they are spread over the whole range instead of being small neighbouring numbers.
        Boot({{"Tutorial", 1}}, seed * 0x9e3779b97f4a7c15ULL);
        StartGame();
        for (SceneObject* p : gp().blockQList) {
            auto* s = p->GetComponent<BlockSeter>();
            // These must be fatal and come before the count: a type or index out of range would
            // write outside the dealt array.
            ASSERT_GE(int(s->blockType), 0);
            ASSERT_LT(int(s->blockType), kFamilies);
            ASSERT_GE(s->blockIndex, 0);
            ASSERT_LT(s->blockIndex, kVariants);
            ++dealt[int(s->blockType)][s->blockIndex];
            ++pieces;
        }
    }
    ASSERT_EQ(pieces, 3 * kSeeds);
    for (int t = 0; t < kFamilies; ++t) {
        int family = 0;
        for (int v = 0; v < kVariants; ++v) {
            // A uniform draw gives each of the 40 combinations about 15 of the 600 pieces, so a
            // zero points to a variant that cannot come up.
            EXPECT_GT(dealt[t][v], 0) << "blockType " << t << ", blockIndex " << v << " never dealt in " << pieces
                                      << " pieces";
            family += dealt[t][v];
        }
        // 60 expected, with a spread of under 8: far outside this band is no uniform draw.
        EXPECT_GT(family, 30) << "blockType " << t;
        EXPECT_LT(family, 90) << "blockType " << t;
    }
}

// Expected cube positions in child order, in the queue and while held, and the centre of the touch
// box while held.
struct LayoutCase {
    BlockType type;
    int index;
    std::vector<Vec3> queue, held;
    Vec3 heldBox;
};

TEST_F(QueueTest, CubeLayoutsInTheQueueAndWhileHeld) {
    Start();
    // In the queue cubes are 1.25 apart and the shape is centred on -0.625 in x and z: two cells
    // lie at -1.25 and 0. Held, they are 1.5 apart and counted from the shape's first cell at 0,
    // while the box centre moves half a unit for each cell beyond the first.
    const LayoutCase cases[] = {
        {BlockType::B1, 0, {{-0.625f, 0.5f, -0.625f}}, {{0, 0.5f, 0}}, {0, 0.5f, 0}},
        {BlockType::B2,
         0,
         {{-0.625f, 0.5f, -1.25f}, {-0.625f, 0.5f, 0}},
         {{0, 0.5f, 0}, {0, 0.5f, 1.5f}},
         {0, 0.5f, 0.5f}},
        {BlockType::J,
         1,
         {{-1.25f, 0.5f, 0}, {0, 0.5f, -1.25f}, {0, 0.5f, 0}},
         {{0, 0.5f, 1.5f}, {1.5f, 0.5f, 0}, {1.5f, 0.5f, 1.5f}},
         {0.5f, 0.5f, 0.5f}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("blockType " + std::to_string(int(c.type)));
        gp().ResetQBlock();
        SceneObject* p = gp().CreateBlockQ(int(c.type), c.index);
        auto* seter = p->GetComponent<BlockSeter>();
        ASSERT_EQ(p->childCount(), c.queue.size());
        for (size_t k = 0; k < c.queue.size(); ++k) EXPECT_EQ(p->GetChild(k)->localPosition, c.queue[k]);
        seter->BlockSelect();
        for (size_t k = 0; k < c.held.size(); ++k) EXPECT_EQ(p->GetChild(k)->localPosition, c.held[k]);
        EXPECT_EQ(p->GetComponent<TouchBox>()->center, c.heldBox);
        // Letting go must restore the queue layout exactly, box centre included, or a piece put
        // back would be drawn and touched in the wrong place.
        seter->BlockDeSelect();
        for (size_t k = 0; k < c.queue.size(); ++k) EXPECT_EQ(p->GetChild(k)->localPosition, c.queue[k]);
        EXPECT_EQ(p->GetComponent<TouchBox>()->center, (Vec3{-0.5f, 0.5f, -0.5f}));
    }
}

TEST_F(QueueTest, ATutorialPieceSitsInTheMiddleWithATightTouchBox) {
    Start();
    gp().ResetQBlock();
    SceneObject* p = gp().CreateBlockQ(int(BlockType::B2), 1);
    EXPECT_EQ(p->name, "1");
    EXPECT_EQ(p->localPosition, (Vec3{0, 0, 0}));
    // No margin here: 2 by 1 cells give a box of 2 by 1 by 1, where a dealt piece of that shape
    // would have 4 by 1 by 3.
    EXPECT_EQ(p->GetComponent<TouchBox>()->size, (Vec3{2, 1, 1}));
    ASSERT_EQ(gp().blockQList.size(), 1u);
    // Variants run from 0 to 3, so 4 is the first index past the end. The caller gets null and the
    // queue keeps its one piece.
    EXPECT_EQ(gp().CreateBlockQ(int(BlockType::J), 4), nullptr);  // no such shape: nothing made
    EXPECT_EQ(gp().blockQList.size(), 1u);
}

// The touch areas of neighbouring pieces overlap in their margins: a press between two pieces
// takes the one whose cubes it is nearer, not the one made first. Three bars of four, the
// widest pieces, from a saved game.
TEST_F(QueueTest, APressBetweenTwoPiecesTakesTheNearerOne) {
    const struct {
        size_t left;
        float fraction;  // of the way from the left piece's last cube to the right piece's first
        size_t takes;
    } rows[] = {{0, 0.3f, 0}, {0, 0.7f, 1}, {1, 0.3f, 1}, {1, 0.7f, 2}};
    for (auto& r : rows) {
        Boot();
        std::string cells;
        for (int i = 0; i < 64; ++i) cells += std::string(i ? "," : "") + R"({"blockStatus":0,"materialID":0})";
        std::string bar = R"({"blockType":3,"blockIndex":1,"blockArray":[1,1,1,1],"materialId":0,"sizeX":4,"sizeY":1})";
        // Written after Boot, which provides the path, and before StartGame, which takes the queue
        // from this file. The board is 64 free cells, so only the three bars matter.
        ASSERT_TRUE(Files::WriteAtomic(SaveData::I()->FilePath(), R"({"blockData":[)" + cells + R"(],"qBlockData":[)" +
                                                                      bar + "," + bar + "," + bar + R"(],"score":0})"));
        StartGame();
        // Longer than the half second of growth. At a smaller scale the cubes would lie closer to
        // their piece's origin, and the points computed below would be off.
        Seconds(0.6f);
        ASSERT_EQ(gp().blockQList.size(), 3u);
        SceneObject* left = gp().blockQList[r.left];
        SceneObject* right = gp().blockQList[r.left + 1];
        // Child 3 is the last cube of the left bar and child 0 the first of the right one, so the
        // press falls in the gap between them. At 0.3 the left cube is nearer, at 0.7 the right
        // one.
        Vec3 a = left->TransformPoint(left->GetChild(3)->localPosition);
        Vec3 b = right->TransformPoint(right->GetChild(0)->localPosition);
        Vec3 at = a + (b - a) * r.fraction;
        Pointer ptr{engine()};
        ptr.Send(InputEvent::Type::PointerDown, engine().mainCamera->WorldToScreenPoint(at, engine().ScreenSize()));
        SceneObject* took = engine().pointerTarget();
        EXPECT_EQ(took, gp().blockQList[r.takes])
            << "a press " << r.fraction << " of the way from piece " << r.left << " to piece " << r.left + 1
            << ": expected piece " << r.takes << ", found " << (took ? took->name : std::string("none"));
        ptr.Up();
    }
}

TEST_F(QueueTest, OnlyTheThirdPlacementRefillsTheQueue) {
    Start();
    Frames(31);
    Pointer ptr{engine()};
    // Three single cubes, so that every drop fits on the empty board.
    gp().ResetQBlock();
    Frames(1);
    gp().IsDataAvialbel = false;
    // Names are given by hand because the order checks below need to tell three identical cubes
    // apart.
    for (int i = 0; i < 3; ++i) gp().CreateBlockQ(0, 0)->name = std::to_string(i);
    Frames(1);
    // A placed piece leaves the list and the others move up, so index 0 is a different cube each
    // time. Columns 0, 2 and 4 of row 0 neither overlap nor complete a line.
    ptr.Place(*gp().blockQList[0], 0, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "2"}));
    ptr.Place(*gp().blockQList[0], 0, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"2"}));
    ptr.Place(*gp().blockQList[0], 0, 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2"}));
    // The dealt names equal the ones given by hand above, so the tiny scale is what shows that
    // these are new pieces.
    EXPECT_LT(gp().blockQList[0]->localScale.x, 0.1f);  // the new queue grows in
}

TEST_F(QueueTest, LooksForPlaceableAndNotPlaceable) {
    Start();
    Frames(1);
    auto* seter = gp().blockQList[1]->GetComponent<BlockSeter>();
    // Read before the piece is greyed, since afterwards its cubes carry the shared grey material
    // and no longer show their own.
    MaterialPtr own = gp().blockQList[1]->GetChild(0)->GetComponent<MeshRenderer>()->material;
    seter->ObjNotPlaced();
    for (auto& cube : gp().blockQList[1]->children())
        EXPECT_EQ(cube->GetComponent<MeshRenderer>()->material, gp().notPlacedMaterial);
    seter->ObjPlaced();
    for (auto& cube : gp().blockQList[1]->children()) EXPECT_EQ(cube->GetComponent<MeshRenderer>()->material, own);
}

}  // namespace
