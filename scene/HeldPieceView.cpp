#include "scene/HeldPieceView.h"

#include <algorithm>
#include <cmath>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "core/Rules.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "ui/ThemeManager.h"

namespace {
MeshRenderer* RendererOf(SceneObject* o) { return o ? o->GetComponent<MeshRenderer>() : nullptr; }
}  // namespace

Vec3 HeldPieceView::OverGround(Vec3 world, Vec3 ground, Vec3 forward) {
    // Points along the line of sight show on the same pixel of an orthographic view.
    if (std::fabs(forward.y) < 1e-4f) return world;
    const float t = (world.y - ground.y) / -forward.y;
    return ground - forward * t;
}

Color HeldPieceView::GlowOf(Color a) {
    constexpr float kLighter = 0.45f;
    return {a.r + (1 - a.r) * kLighter, a.g + (1 - a.g) * kLighter, a.b + (1 - a.b) * kLighter, 1};
}

void HeldPieceView::Unlight() {
    if (!lit_ || !gamePlay) return;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            if (auto* mr = RendererOf(gamePlay->CubeOf(r, c))) mr->glow.a = 0;
            if (auto* mr = RendererOf(gamePlay->shadowBoard[size_t(r)][size_t(c)])) mr->glow.a = 0;
        }
    lit_ = false;
}

void HeldPieceView::Update() {
    if (!gamePlay) return;
    // The board's cubes stand 1.6 apart from row to row and its tiles and shadows 1.65: each
    // cube is drawn on its tile, so that a piece lands where it was shown and the rows line up
    // from whatever side the camera looks.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (auto* mr = RendererOf(gamePlay->CubeOf(r, c))) mr->drawOffset.z = (1.65f - 1.6f) * float(r);
    BlockMoveMent* move = BlockMoveMent::curentBlockMoveMent;
    SceneObject* piece = move && move->blockSeter && move->blockSeter->blockArray ? &move->gameObject() : nullptr;
    // A piece let go is drawn where it is again, in the queue or gone.
    if (held_ && held_ != piece)
        for (SceneObject* p : gamePlay->blockQList)
            if (p == held_)
                for (auto& cube : p->children())
                    if (auto* mr = RendererOf(cube.get())) {
                        mr->drawOffset = {};
                        mr->glow.a = 0;
                    }
    const bool fresh = piece != held_;
    held_ = piece;
    Unlight();
    Camera* camera = engine().mainCamera;
    if (!piece || !camera) return;

    // Where it would land: the same test the drag makes before it shows the shadow.
    const Vec3 at = piece->WorldPosition();
    bool fits = false;
    int xTag = 0, zTag = 0;
    if (move->InDropWindow(at)) {
        std::tie(xTag, zTag) = move->OriginCell(at);
        fits = move->CheckObjSetOnBoard(xTag, zTag);
    }
    const BlockMatrix& m = *move->blockSeter->blockArray;
    const Vec3 forward = camera->Forward();
    // Where the drag's limits hold the piece back (beside the board, past its far side), it is
    // still drawn ahead of the finger, as far as the limits took it away.
    const Vec3 p = move->pointerPoint;
    const Vec3 held{p.x - std::clamp(p.x, -0.5f, std::max(-0.5f, move->maxX)), 0,
                    p.z - std::clamp(p.z, -7.f, std::max(-7.f, move->maxZ))};
    const float k = fresh ? 1.f : 1 - std::exp(-engine().deltaTime / kGlide);

    // The rows and columns the drop would complete, from the board and the piece's cells.
    unsigned rows = 0, columns = 0;
    if (fits) {
        Rules::Board after = gamePlay->gamePlayBoard;
        Rules::Fill(after, *Rules::ShapeOf(int(move->blockSeter->blockType), move->blockSeter->blockIndex), zTag, xTag);
        Rules::Lines lines = Rules::FullLines(after);
        rows = lines.rows;
        columns = lines.columns;
    }
    Color glow{1, 0.82f, 0.4f, 1};
    if (themes) {
        const int n = themes->CurentTheme();
        if (n >= 0 && size_t(n) < themes->theme.size() && themes->theme[size_t(n)])
            glow = themes->theme[size_t(n)]->nameLightColor;
    }
    glow = GlowOf(glow);
    glow.a = kGlow + kBreath * std::sin(float(engine().time) * 6.2831853f * 1.5f);
    if (rows || columns) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                if (!((rows >> r) & 1u) && !((columns >> c) & 1u)) continue;
                if (gamePlay->gamePlayBoard[size_t(r)][size_t(c)] != 0)
                    if (auto* mr = RendererOf(gamePlay->CubeOf(r, c))) mr->glow = glow;
                if (auto* mr = RendererOf(gamePlay->shadowBoard[size_t(r)][size_t(c)])) mr->glow = glow;
            }
        lit_ = true;
    }

    // Each cube over the ground point under it, or, while the piece fits, over its cell; the
    // step between the two glides, so that the piece never jumps from cell to cell.
    size_t child = 0;
    for (int a = 0; a < SizeX(m); ++a)
        for (int b = 0; b < SizeY(m); ++b) {
            if (m[size_t(a)][size_t(b)] == 0) continue;
            SceneObject* cube = piece->GetChild(child++);
            MeshRenderer* mr = RendererOf(cube);
            if (!mr) continue;
            const Vec3 world = cube->WorldPosition();
            const Vec3 free = OverGround(world, {world.x + held.x, 0, world.z + held.z}, forward) - world;
            Vec3 target = free;
            if (fits)
                if (SceneObject* shadow = gamePlay->shadowBoard[size_t(zTag + b)][size_t(xTag + a)])
                    target = OverGround(world, shadow->WorldPosition(), forward) - world;
            // The glide is of the snap alone: the piece follows the finger at once.
            const Vec3 step = fresh ? target - free : (mr->drawOffset - free) + (target - mr->drawOffset) * k;
            mr->drawOffset = free + step;
            mr->glow = rows || columns ? glow : Color{0, 0, 0, 0};
        }
}
