#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "platform/engine/Animation.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"

// A real game with chosen cells filled and chosen pieces in the queue, for the effects that
// follow a move.
class FeelTest : public GameTest {
protected:
    using Cells = std::vector<std::pair<int, int>>;
    // The cells filled (cubes shown) and an empty queue; pieces come with Piece().
    void Setup(const Cells& filled) {
        // A new game each time: the placements of the last one were kept as its saved game.
        std::filesystem::remove(dir.path + "/GameData.txt");
        Boot();
        StartGame();
        Frames(1);
        gp().ResetQBlock();
        Frames(1);
        for (auto [r, c] : filled) {
            gp().gamePlayBoard[size_t(r)][size_t(c)] = gp().gamePlayBoard2[size_t(r)][size_t(c)] = 1;
            gp().CubeOf(r, c)->SetActive(true);
        }
    }
    // A piece in the queue, in its own slot, grown to its place.
    SceneObject* Piece(BlockType type, int index, const std::string& name, float x) {
        SceneObject* p = gp().CreateBlockQ(int(type), index);
        p->name = name;
        p->localPosition = p->GetComponent<BlockMoveMent>()->startPos = {x, 0, 0};
        Seconds(0.6f);
        return p;
    }
    // Row r filled but for the columns from..to.
    static Cells Row(int r, int from, int to) {
        Cells v;
        for (int c = 0; c < 8; ++c)
            if (c < from || c > to) v.push_back({r, c});
        return v;
    }
    Animation* Anim(int r, int c) { return gp().blockBoard[size_t(r)][size_t(c)]->GetComponent<Animation>(); }
    SceneObject* Cube(int r, int c) { return gp().CubeOf(r, c); }
    // The board's cube template: where a cube sits at rest, and its size.
    const SceneObject& RestCube() { return *gp().blockBoardPrefab->GetChild(0); }
    bool AtRest(int r, int c) {
        return Cube(r, c)->localPosition == RestCube().localPosition && Cube(r, c)->localScale == RestCube().localScale;
    }
};
