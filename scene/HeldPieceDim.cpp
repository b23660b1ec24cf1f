#include "scene/HeldPieceDim.h"

#include <algorithm>

#include "core/BlockMoveMent.h"
#include "core/GamePlay.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"

bool HeldPieceDim::Dims(const SceneObject& piece) {
    BlockMoveMent* held = BlockMoveMent::curentBlockMoveMent;
    if (!held || &held->gameObject() != &piece || !held->blockSeter) return false;
    // Held back by the drag's limits, it is drawn away from the board, under the finger.
    const Vec3 p = held->pointerPoint;
    if (p.x < -0.5f || p.x > std::max(-0.5f, held->maxX) || p.z < -7.f || p.z > std::max(-7.f, held->maxZ))
        return false;
    // The same test the drag makes before it shows the landing shadow.
    const Vec3 at = piece.WorldPosition();
    if (!held->InDropWindow(at)) return false;
    auto [xTag, zTag] = held->OriginCell(at);
    return !held->CheckObjSetOnBoard(xTag, zTag);
}

void HeldPieceDim::Update() {
    if (!gamePlay) return;
    // Every queued piece, not only the held one: a piece let go while dimmed is lit again at
    // once, and nothing is kept from one frame to the next that could outlive its piece.
    for (SceneObject* piece : gamePlay->blockQList) {
        if (!piece || piece->IsDestroyed()) continue;
        const bool dim = Dims(*piece);
        for (auto& cube : piece->children())
            if (auto* mr = cube->GetComponent<MeshRenderer>()) mr->dimmed = dim;
    }
}
