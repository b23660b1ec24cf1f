#pragma once

#include "core/BlockData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

// A piece's shape and look: the layout of its cubes in the queue and while held, and its
// material when it can or cannot be placed.
class BlockSeter : public ComponentOf<BlockSeter> {
public:
    const BlockMatrix* blockArray = nullptr;
    BlockType blockType = BlockType::B1;
    int blockIndex = 0;
    MaterialPtr myMaterial;

    void Start() override;
    void ArengeBlock();
    void BlockSelect();
    void BlockDeSelect();
    void ObjPlaced();
    void ObjNotPlaced();

private:
    void TakeMaterial();
};
