#include "core/BlockMoveMent.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "core/Rules.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TouchBox.h"
#include "platform/engine/Tween.h"
#include "platform/storage/Log.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

// The limits depend on the family and variant in BlockSeter, so those must be set before this
// runs.
void BlockMoveMent::Start() {
    blockSeter = gameObject().GetComponent<BlockSeter>();
    Vec2 limits = BlockData::GetBlockMaxZX(blockSeter->blockType, blockSeter->blockIndex);
    maxX = limits.x;
    maxZ = limits.y;
}

void BlockMoveMent::OnDestroy() {
    // A piece destroyed while held (a reset mid-drag) must not keep every other piece locked.
    if (curentBlockMoveMent == this) curentBlockMoveMent = nullptr;
}

// The inner max keeps each upper bound from falling below its lower one, a case in which
// std::clamp is undefined. Height is left at 0 for the callers to replace.
Vec3 BlockMoveMent::Clamped(const PointerEvent& e) const {
    return {std::clamp(e.worldPoint.x, -0.5f, std::max(-0.5f, maxX)), 0,
            std::clamp(e.worldPoint.z, -7.f, std::max(-7.f, maxZ))};
}

// The piece's shape as the rules know it: the same cells as its blockArray.
static const Rules::Shape* ShapeOf(const BlockSeter& piece) {
    return piece.blockArray ? Rules::ShapeOf(int(piece.blockType), piece.blockIndex) : nullptr;
}

static void PlaySoundIfAny(SoundType2 s) {
    if (AudioManager* a = AudioManager::I()) a->PlaySound(s);
}

void BlockMoveMent::OnPointerDown(const PointerEvent& e) {
    if (curentBlockMoveMent) return;
    if (!blockSeter) Start();  // pressed in the very frame it appeared
    curentBlockMoveMent = this;
    // A piece still growing into the queue is taken at full size: its grow ends here.
    engine().tweens.KillAll(gameObject());
    gameObject().localPosition.y = 2;
    gameObject().localScale = Vec3::One();
    blockSeter->BlockSelect();
    pointerPoint = e.worldPoint;
    Vec3 p = Clamped(e);
    gameObject().SetWorldPosition({p.x, 2, p.z + 2.0f});
    PlaySoundIfAny(SoundType2::SelectSound);
}

// The tested point is shifted by half a column in x and 0.5 in z, so a piece up to 0.75 left of
// the board's corner still counts. The bounds themselves are excluded.
bool BlockMoveMent::InDropWindow(Vec3 w) const {
    return botomLeftBoard.x < w.x + 0.75f && w.x + 0.75f < topRightBoard.x && botomLeftBoard.z < w.z + 0.5f &&
           w.z + 0.5f < topRightBoard.z;
}

std::pair<int, int> BlockMoveMent::OriginCell(Vec3 w) const {
    // Truncation toward zero, not flooring: just below the first column still gives 0.
    int xTag = std::min(8, int((w.x - botomLeftBoard.x) / 1.5f));
    // Rows are 1.65 apart: an offset of 5.0 gives 3.03, so row 3. The cap of 8 is one past the
    // last row, which CheckObjSetOnBoard turns down.
    int zTag = std::min(8, int((w.z - botomLeftBoard.z) / 1.65f));
    return {xTag, zTag};
}

void BlockMoveMent::OnDrag(const PointerEvent& e) {
    if (!curentBlockMoveMent || curentBlockMoveMent->gameObject().name != gameObject().name) return;
    pointerPoint = e.worldPoint;
    Vec3 p = Clamped(e);
    gameObject().SetWorldPosition({p.x, gameObject().localPosition.y, p.z + 2.2f});
    GamePlay* gp = GamePlay::I();
    gp->ClearHoleShadowBoard();
    Vec3 w = gameObject().WorldPosition();
    if (InDropWindow(w)) {
        auto [xTag, zTag] = OriginCell(w);
        if (CheckObjSetOnBoard(xTag, zTag)) {
            SetActiveBoardObj(xTag, zTag, BoardData::ShadowBlock);
            return;
        }
    }
    StopBlockVibrateAnimation();
}

bool BlockMoveMent::CheckObjSetOnBoard(int xTag, int zTag) {
    // The placement's fit: a blocked cell of the tutorial refuses the piece like a filled one.
    return Rules::FitsAt(GamePlay::I()->gamePlayBoard, *ShapeOf(*blockSeter), zTag, xTag);
}

// Writes the shape either as a preview or for good. The cells aren't checked against the board's
// edges here, so CheckObjSetOnBoard must have accepted the position first. A preview takes back
// the previous one before it marks its own cells, or old shadow cells would count towards full
// lines.
void BlockMoveMent::SetActiveBoardObj(int xTag, int zTag, BoardData boardData) {
    const BlockMatrix& m = *blockSeter->blockArray;
    if (boardData == BoardData::ShadowBlock) {
        ResetPrevShadowData();
        curentShadow.clear();
    }
    for (int i = 0; i < SizeX(m); ++i)
        for (int k = 0; k < SizeY(m); ++k) {
            if (boardData == BoardData::ShadowBlock)
                SetShadowBoard(i, k, zTag + k, xTag + i);
            else
                SetBlockBoard(i, k, zTag + k, xTag + i);
        }
    // Only once the whole shape is marked, or a line completed by its last cell would be missed.
    if (boardData == BoardData::ShadowBlock) CheckDestoryRowAndColOnBoard2();
}

// Here k and l index the shape, j is the board row and i its column. The cell is remembered in
// curentShadow so that ResetPrevShadowData can undo it.
void BlockMoveMent::SetShadowBoard(int k, int l, int j, int i) {
    if ((*blockSeter->blockArray)[size_t(k)][size_t(l)] == 0) return;
    GamePlay* gp = GamePlay::I();
    gp->shadowBoard[size_t(j)][size_t(i)]->SetActive(true);
    gp->gamePlayBoard2[size_t(j)][size_t(i)] = 1;
    curentShadow.push_back({j, i});
}

void BlockMoveMent::SetBlockBoard(int k, int l, int j, int i) {
    if ((*blockSeter->blockArray)[size_t(k)][size_t(l)] == 0) return;
    GamePlay* gp = GamePlay::I();
    if (gp->gamePlayBoard[size_t(j)][size_t(i)] != 0) return;
    SceneObject* cube = gp->CubeOf(j, i);
    // The piece's first cube supplies the material for all the cells it fills.
    SceneObject* firstCube = gameObject().GetChild(0);
    if (cube && firstCube) {
        auto* to = cube->GetComponent<MeshRenderer>();
        auto* from = firstCube->GetComponent<MeshRenderer>();
        if (to && from) to->material = from->material;
    }
    // A cell filled again while its clear clip still plays would lose the new cube when the
    // clip hides it: end the clip and make the cube whole first.
    if (auto* anim = gp->blockBoard[size_t(j)][size_t(i)]->GetComponent<Animation>();
        anim && anim->IsPlaying("BlockDestory")) {
        anim->Stop("BlockDestory");
        if (cube && gp->blockBoardPrefab && gp->blockBoardPrefab->GetChild(0)) {
            cube->localScale = gp->blockBoardPrefab->GetChild(0)->localScale;
            cube->localRotation = Quat::Identity();
        }
    }
    if (cube) cube->SetActive(true);
    // Both grids are written, so the next preview starts from a board that includes this piece.
    gp->gamePlayBoard[size_t(j)][size_t(i)] = 1;
    gp->gamePlayBoard2[size_t(j)][size_t(i)] = 1;
    placed_.cells[size_t(j)][size_t(i)] = true;
}

// Leaves the list itself as it is; SetActiveBoardObj empties it right after this call.
void BlockMoveMent::ResetPrevShadowData() {
    GamePlay* gp = GamePlay::I();
    for (auto [row, column] : curentShadow) {
        // Back to what the board holds: another piece may have been placed on this cell since
        // this shadow was shown.
        gp->gamePlayBoard2[size_t(row)][size_t(column)] = gp->gamePlayBoard[size_t(row)][size_t(column)];
        engine().log.Info("ResetPrevShadowData :(", row, ", ", column, ")");
    }
}

void BlockMoveMent::StopBlockVibrateAnimation() {
    GamePlay* gp = GamePlay::I();
    if (!gp) return;
    for (auto& row : gp->blockBoard)
        for (SceneObject* cell : row) {
            if (!cell) continue;
            if (auto* anim = cell->GetComponent<Animation>()) anim->Stop("Vibrate");
            // Stopping the clip is not enough: a cell caught in mid-shake is turned upright too.
            cell->localRotation = Quat::Identity();
        }
}

void BlockMoveMent::ReturnHeldPiece() {
    BlockMoveMent* held = curentBlockMoveMent;
    if (!held) return;
    // As a failed drop leaves it, without the drop's sound: the player is leaving the game.
    held->gameObject().localPosition = held->startPos;
    // The size in the queue, 1.5 * 0.5 = 0.75, against the full size of 1 while held.
    held->gameObject().localScale = Vec3::One() * (1.5f * 0.5f);
    if (held->blockSeter) held->blockSeter->BlockDeSelect();
    StopBlockVibrateAnimation();
    if (GamePlay* gp = GamePlay::I()) gp->ClearHoleShadowBoard();
    curentBlockMoveMent = nullptr;
}

void BlockMoveMent::OnPointerUp(const PointerEvent&) {
    if (!curentBlockMoveMent || curentBlockMoveMent->gameObject().name != gameObject().name) return;
    // An exception is logged here so that the lines below still end the hold; otherwise
    // OnPointerDown would go on refusing pieces.
    try {
        Release();
    } catch (const std::exception& ex) {
        engine().log.Error(std::string("Error:") + ex.what());
    }
    if (GamePlay* gp = GamePlay::I()) gp->ClearHoleShadowBoard();
    curentBlockMoveMent = nullptr;
}

void BlockMoveMent::Release() {
    Vec3 w = gameObject().WorldPosition();
    bool placed = false;
    int xTag = 0, zTag = 0;
    if (InDropWindow(w)) {
        std::tie(xTag, zTag) = OriginCell(w);
        placed = CheckObjSetOnBoard(xTag, zTag);
    }
    if (placed) {
        placed_ = {};
        GamePlay::I()->RecordMove(&gameObject(), zTag, xTag);
        SetActiveBoardObj(xTag, zTag, BoardData::BoardBlock);
        StopBlockVibrateAnimation();
        CheckDestoryRowAndColOnBoard();
        StartCoroutine(RemoveAfterPlacement());
        placed_.piecePoints = int(gameObject().childCount());
        if (UIManager* ui = UIManager::I()) ui->AddScore(placed_.piecePoints);
        PlaySoundIfAny(SoundType2::SetSound);
        if (GamePlay* gp = GamePlay::I(); gp && gp->onPiecePlaced) gp->onPiecePlaced(placed_);
    } else {
        gameObject().localPosition = startPos;
        gameObject().localScale = Vec3::One() * (1.5f * 0.5f);
        PlaySoundIfAny(SoundType2::DeselectSound);
        blockSeter->BlockDeSelect();
    }
}

// The piece leaves the queue and is hidden first, but its object lives another 0.1 s before it is
// destroyed.
Routine BlockMoveMent::RemoveAfterPlacement() {
    GamePlay::I()->RemoveBlock_BlockQList(&gameObject());
    for (auto& cube : gameObject().children()) cube->SetActive(false);
    // Unseen until it goes, it must not be lifted and placed again by a quick second tap.
    if (auto* box = gameObject().GetComponent<TouchBox>()) box->SetEnabled(false);
    co_await WaitForSeconds(0.1f);
    engine().Destroy(&gameObject());
}

namespace {
// Calls f(row, column) for every cell of the lines, the columns' first, in order; a cell where a
// row and a column cross comes twice.
template <class F>
void ForEachCell(Rules::Lines lines, F f) {
    for (int c = 0; c < Rules::kSize; ++c)
        if (lines.columns >> c & 1u)
            for (int r = 0; r < Rules::kSize; ++r) f(r, c);
    for (int r = 0; r < Rules::kSize; ++r)
        if (lines.rows >> r & 1u)
            for (int c = 0; c < Rules::kSize; ++c) f(r, c);
}
}  // namespace

void BlockMoveMent::CheckDestoryRowAndColOnBoard() {
    GamePlay* gp = GamePlay::I();
    Rules::Lines lines = Rules::FullLines(gp->gamePlayBoard);
    placed_.columns = lines.columns;
    placed_.rows = lines.rows;
    ForEachCell(lines, [&](int r, int c) {
        if (auto* anim = gp->blockBoard[size_t(r)][size_t(c)]->GetComponent<Animation>()) anim->Play("BlockDestory");
        gp->gamePlayBoard2[size_t(r)][size_t(c)] = 0;
    });
    placed_.linePoints = Rules::Clear(gp->gamePlayBoard, lines);
    if (lines.Count() > 0) {
        PlaySoundIfAny(SoundType2::DestroySound);
        StartCoroutine(Vibrate());
    }
    if (UIManager* ui = UIManager::I()) ui->AddScore(placed_.linePoints);
    if (gp->gameType == GameType::RealGame && gp->blockQList.size() > 1) gp->StartCoroutine(CheckGameOver());
}

void BlockMoveMent::CheckDestoryRowAndColOnBoard2() {
    StopBlockVibrateAnimation();
    GamePlay* gp = GamePlay::I();
    ForEachCell(Rules::FullLines(gp->gamePlayBoard2), [&](int r, int c) {
        auto* anim = gp->blockBoard[size_t(r)][size_t(c)]->GetComponent<Animation>();
        // A cell still clearing is left to its clip, which hides its cube at the end; the shake
        // would replace the clip and leave the cube on a free cell. The rest of its line shakes.
        if (anim && !anim->IsPlaying("BlockDestory")) anim->Play("Vibrate");
    });
}

Routine BlockMoveMent::Vibrate() {
    co_await WaitForSecondsRealtime(0.03f);
    if (AudioManager* a = AudioManager::I()) a->MyVibrate();
}

Routine BlockMoveMent::CheckGameOver() {
    co_await WaitForEndOfFrame{};
    GamePlay* gp = GamePlay::I();
    if (!gp) co_return;
    bool gameOver = true;
    auto pieces = gp->blockQList;
    for (SceneObject* piece : pieces) {
        auto* seter = piece->GetComponent<BlockSeter>();
        const Rules::Shape* shape = seter ? ShapeOf(*seter) : nullptr;
        if (!shape) continue;
        // The game-over meaning of a fit: only a real game runs this search, and it has no
        // blocked cells.
        if (Rules::FitsAnywhere(gp->gamePlayBoard, *shape)) {
            gameOver = false;
            seter->ObjPlaced();
        } else {
            seter->ObjNotPlaced();
        }
    }
    if (gameOver) gp->GameOver();
}
