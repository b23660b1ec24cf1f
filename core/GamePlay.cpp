/*
 * Sets up the scene for a game and keeps its piece queue supplied. OnEnable picks the start
 * function from the stored tutorial flag; CreateGameBoard builds or clears the board, loads any
 * save and then calls that function. In a real game CreateBlockQ fills the queue, from the saved
 * game or from the deal's own random stream, and RemoveBlock_BlockQList calls it again once the
 * queue is empty. Each drop is logged by RecordMove in terms of deal slots, so that ResumeDeal can
 * replay seed and moves and carry on the same stream.
 */
#include "core/GamePlay.h"

#include <string>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/Managers.h"
#include "core/Replay.h"
#include "persistence/SaveData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/TouchBox.h"
#include "platform/engine/Tween.h"
#include "platform/services/OnlineBoard.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "ui/UIManager.h"

GamePlay* GamePlay::I() { return Managers::Get(_instance, "GamePlay is Null"); }

int GamePlay::Tutorial() const { return engine().prefs.GetInt("Tutorial", 0); }
void GamePlay::Tutorial(int value) { engine().prefs.SetInt("Tutorial", value); }

void GamePlay::Awake() {
    _instance = this;
    // The flag is static and outlives the controller, while the cell grids belong to the instance.
    // A new controller starts with null cells, so it must build the board, not reset one.
    isBoardCreat = false;
}

void GamePlay::OnDestroy() {
    // Cleared only while it still points here: if another controller has already run Awake, its
    // pointer must survive this one's destruction.
    if (_instance == this) _instance = nullptr;
}

void GamePlay::OnEnable() {
    // The stored number is cast straight to GameType, so the enum's values are tied to what is
    // already in players' preferences.
    gameType = GameType(Tutorial());
    UIManager* ui = UIManager::I();
    if (gameType == GameType::RealGame) {
        engine().log.Info("Real games");
        OnGameFirstTimeStart = [this] { CreateBlockQ(); };
        if (ui) {
            if (ui->realGameGamePlayPanelObj) ui->realGameGamePlayPanelObj->SetActive(true);
            if (ui->tutorialGameGamePlayPanelObj) ui->tutorialGameGamePlayPanelObj->SetActive(false);
        }
    } else if (gameType == GameType::Tutorial) {
        OnGameFirstTimeStart = [this] { TutorialGame(); };
        // TutorialGame picks a step by its index in this list, so the order of the pushes is the
        // order of the challenges.
        tutorialFun.push_back([this] { FirstChelange(); });
        tutorialFun.push_back([this] { SecondChelange(); });
        tutorialFun.push_back([this] { ThardChelange(); });
        if (ui) {
            if (ui->tutorialGameGamePlayPanelObj) ui->tutorialGameGamePlayPanelObj->SetActive(true);
            if (ui->realGameGamePlayPanelObj) ui->realGameGamePlayPanelObj->SetActive(false);
            if (ui->tutorialGameGamePlayPanelObj && ui->tutorialGameGamePlayPanelObj->GetChild(0))
                tutorialMessageText = ui->tutorialGameGamePlayPanelObj->GetChild(0)->GetComponent<Label>();
        }
    }
}

bool GamePlay::Call(std::string_view name) {
    if (name == "NextTutorial") {
        NextTutorial();
        return true;
    }
    if (name == "TestCheckGmaeOver") {
        TestCheckGmaeOver();
        return true;
    }
    return false;
}

// Null until CreateGameBoard has made the cell, so callers test the result. The indices are not
// checked and must be 0 to 7.
SceneObject* GamePlay::CubeOf(int row, int column) const {
    SceneObject* cell = blockBoard[row][column];
    return cell ? cell->GetChild(0) : nullptr;
}

void GamePlay::CreateGameBoard() {
    BoardStatus(true);
    engine().log.Info(std::string(isBoardCreat ? "True" : "False") + "isBoardCreat");
    if (isBoardCreat) {
        engine().log.Info("ResetBoardisCall");
        ResetBoard();
    } else {
        isBoardCreat = true;
        engine().log.Info("CreateGameBoard");
        Engine& e = engine();
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                SceneObject* tile = e.Instantiate(*boardPrefab, gameBoard);
                Vec3 p = tile->WorldPosition();
                tile->SetWorldPosition({1.5f * c, p.y, 1.65f * r});
                tile->name = "GameBoard:i:" + std::to_string(r) + "j:" + std::to_string(c);
                // The lowest bit of r ^ c alternates along rows and columns, giving a chequered
                // board: r=2, c=3 gives 1, and r=3, c=3 gives 0.
                if (SceneObject* mesh = tile->GetChild(0))
                    if (auto* mr = mesh->GetComponent<MeshRenderer>()) mr->material = boardTileColor[(r ^ c) & 1];
            }
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                SceneObject* cell = e.Instantiate(*blockBoardPrefab, gameBoard);
                cell->SetWorldPosition({1.5f * c, 1, 1.6f * r});
                // The cell object stays active and only its child cube is switched, so a visible
                // cube is what marks a filled cell.
                if (SceneObject* cube = cell->GetChild(0)) cube->SetActive(false);
                cell->name = "BlockBoard:i:" + std::to_string(r) + "j:" + std::to_string(c);
                blockBoard[r][c] = cell;
            }
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                SceneObject* shadow = e.Instantiate(*shadowBoardPrefab, gameBoard);
                Vec3 p = shadow->WorldPosition();
                shadow->SetWorldPosition({1.5f * c, p.y, 1.65f * r});
                shadow->SetActive(false);
                shadow->name = "ShadowBoard:i:" + std::to_string(r) + "j:" + std::to_string(c);
                shadowBoard[r][c] = shadow;
            }
    }
    dealStarted_ = false;  // a new game: its deal starts with its first queue
    // Loading comes after the reset above, because ResumeDeal compares gamePlayBoard with the
    // replayed board and a later reset would wipe it.
    SaveData* save = SaveData::I();
    if (save) {
        save->Load();
        IsDataAvialbel = save->IsDataAvialbel();
    } else {
        IsDataAvialbel = false;
    }
    if (OnGameFirstTimeStart) OnGameFirstTimeStart();
}

// Leaves the queue empty without dealing again; the caller's next step, a start function or a
// tutorial challenge, supplies the pieces.
void GamePlay::ResetBoard() {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            gamePlayBoard[r][c] = 0;
            gamePlayBoard2[r][c] = 0;
            if (SceneObject* cube = CubeOf(r, c)) cube->SetActive(false);
            if (shadowBoard[r][c]) shadowBoard[r][c]->SetActive(false);
        }
    ResetQBlock();
}

void GamePlay::ClearHoleShadowBoard() {
    for (auto& row : shadowBoard)
        for (SceneObject* s : row)
            if (s) s->SetActive(false);
}

void GamePlay::BoardStatus(bool status) {
    if (gameBoard) gameBoard->SetActive(status);
}

bool GamePlay::BoardStatus() const { return gameBoard && gameBoard->ActiveInHierarchy(); }

// Serves three cases: a resumed game, the first queue of a new one, and a refill. A refill finds
// dealStarted_ set and simply draws on from the stream.
void GamePlay::CreateBlockQ() {
    BoardStatus(true);
    SaveData* save = IsDataAvialbel ? SaveData::I() : nullptr;
    if (IsDataAvialbel)
        ResumeDeal();
    else if (!dealStarted_)
        NewDeal();
    const int colours = int(blockPrefab.size());
    for (int i = 0; i < 3; ++i) {
        BlockType type;
        int index, colour, slot;
        if (IsDataAvialbel) {
            // A saved queue may hold fewer than three pieces; the loop ends with the last one
            // saved.
            if (!save || !save->gameDataRe || i >= int(save->gameDataRe->qBlockData.size())) break;
            const QBlockData& saved = save->gameDataRe->qBlockData[size_t(i)];
            type = BlockType(saved.blockType);
            index = saved.blockIndex;
            // A restored piece's colour is drawn anew, but not from the deal's stream.
            colour = engine().random.Range(0, colours);
            // The saved list has no gaps, so its index is not the deal's slot. With slot 0 already
            // played, resumedSlots_ is {1, 2} and saved piece 0 belongs to slot 1. A slot of -1
            // leaves the piece out of the move record.
            slot = i < int(resumedSlots_.size()) ? resumedSlots_[size_t(i)] : -1;
        } else {
            // The draws must stay in this order, type, index, colour: ResumeDeal rebuilds the
            // queue from the seed, and a changed order would no longer match existing records.
            type = BlockType(dealStream_.Range(0, 10));
            index = dealStream_.Range(0, 4);
            colour = colours > 0 ? dealStream_.Range(0, colours) : 0;
            slot = i;
        }
        const BlockMatrix* shape = BlockData::GetBlock(type, index);
        if (!shape) {
            // Only a damaged saved game can name a shape the catalogue lacks.
            engine().log.Error("Saved piece " + std::to_string(i) + " has no shape (blockType " +
                               std::to_string(int(type)) + ", blockIndex " + std::to_string(index) + "); skipped");
            continue;
        }
        float d0 = float(SizeX(*shape)), d1 = float(SizeY(*shape));
        SceneObject* piece =
            MakePiece(type, index, *shape, std::to_string(i), {blockPos[size_t(i)], 0, 0}, {d0 + 2, 1, d1 + 2}, colour);
        if (slot >= 0 && slot < 3) dealSlots_[size_t(slot)] = piece;
    }
    // Cleared only after the loop, which reads it for each piece. Left set, the next refill would
    // restore the saved queue again.
    IsDataAvialbel = false;
    // A queue can arrive with no piece that fits, so the check runs here as well as after drops.
    StartCoroutine(BlockMoveMent::CheckGameOver());
}

void GamePlay::NewDeal(bool online) {
    // Offline, the game's seed comes from the run's stream, chosen so that the deal draws what
    // that stream would have drawn: a seeded run deals its first game as it always did. The run's
    // stream moves on by one either way, so that the next game has a seed of its own.
    std::optional<OnlineGame> game;
    if (online && engine().services.onlineBoard) game = engine().services.onlineBoard->TakeGame();
    // The move list starts empty in both cases. Offline the token is empty too, and SubmitOnline
    // sends nothing for such a game.
    if (game)
        deal = {game->seed, {}, game->token};
    else
        deal = {engine().random.SeedToContinue(), {}, {}};
    engine().random.Next();
    dealStream_.Seed(deal.seed);
    dealStarted_ = true;
    dealWhole = true;
    dealSlots_ = {};
    resumedSlots_.clear();
}

void GamePlay::ResumeDeal() {
    SaveData* save = SaveData::I();
    const GameData* saved = save && save->gameDataRe ? &*save->gameDataRe : nullptr;
    std::optional<DealRecord> record = save ? save->LoadDeal() : std::nullopt;
    // The record's replay must stand where the saved game stands: the same board, score and
    // queue. A record one move ahead of the game (the game's own write did not follow) still
    // holds the game's moves as its first ones.
    auto matches = [&](const Replay& r) {
        // The score and board are compared first; then the replay's three slots, skipping the
        // empty ones, against the gapless saved list. Slots {none, A, B} match a saved {A, B}.
        if (!saved || r.board() != gamePlayBoard || r.score() != saved->score) return false;
        size_t k = 0;
        for (const auto& piece : r.queue()) {
            if (!piece) continue;
            if (k >= saved->qBlockData.size() || saved->qBlockData[k].blockType != piece->family ||
                saved->qBlockData[k].blockIndex != piece->variant)
                return false;
            ++k;
        }
        // Catches a saved queue with more pieces than the replay has left.
        return k == saved->qBlockData.size();
    };
    // The number of recorded moves after which the replay equals the saved game; the latest match
    // wins. With five moves recorded and the game saved after the fourth, it ends as 4.
    std::optional<size_t> standing;
    if (record) {
        Replay r(record->seed, int(blockPrefab.size()));
        if (matches(r)) standing = 0;
        for (size_t m = 0; m < record->moves.size(); ++m) {
            const auto& [slot, row, column] = record->moves[m];
            // A move the replay refuses ends the scan, but a match found before it still counts.
            if (r.Place(slot, row, column) != Replay::Move::Placed) break;
            if (matches(r)) standing = m + 1;
        }
    }
    if (!standing) {
        if (record)
            engine().log.Error(save->DealFilePath() +
                               " does not match the saved game; its next pieces come from a new seed");
        // Its moves are not all from one seed: no game the online board could count.
        NewDeal(false);
        // Must follow NewDeal, which sets the flag to true and also empties resumedSlots_.
        dealWhole = false;
        for (int i = 0; i < 3; ++i) resumedSlots_.push_back(i);
        return;
    }
    // A second replay is needed because the scan's one may have run past the matching move.
    Replay r(record->seed, int(blockPrefab.size()));
    record->moves.resize(*standing);
    for (const auto& [slot, row, column] : record->moves) r.Place(slot, row, column);
    deal = std::move(*record);
    // The replay's stream has already drawn the pieces dealt so far, so the next refill gets what
    // an uninterrupted game would have got.
    dealStream_ = r.random();
    dealStarted_ = true;
    dealWhole = true;
    dealSlots_ = {};
    resumedSlots_.clear();
    for (int slot = 0; slot < 3; ++slot)
        if (r.queue()[size_t(slot)]) resumedSlots_.push_back(slot);
}

// Looks the piece up by its deal slot, which a replay needs, and not by its place in the queue.
// Pieces outside dealSlots_ leave no record.
void GamePlay::RecordMove(const SceneObject* piece, int row, int column) {
    if (gameType != GameType::RealGame) return;
    for (int slot = 0; slot < 3; ++slot)
        if (piece && dealSlots_[size_t(slot)] == piece) {
            deal.moves.push_back({slot, row, column});
            // Emptied so that a piece is recorded once. Empty slots are null, which is why a null
            // piece is ruled out above.
            dealSlots_[size_t(slot)] = nullptr;
            return;
        }
}

// Makes one chosen piece for a tutorial challenge. Its colour comes from the run's stream, leaving
// the deal's stream untouched.
SceneObject* GamePlay::CreateBlockQ(int type, int rotateIndex) {
    const BlockMatrix* shape = BlockData::GetBlock(BlockType(type), rotateIndex);
    if (!shape) {
        engine().log.Error("No piece of blockType " + std::to_string(type) + ", blockIndex " +
                           std::to_string(rotateIndex));
        return nullptr;
    }
    return MakePiece(BlockType(type), rotateIndex, *shape, std::to_string(type), {0, 0, 0},
                     {float(SizeX(*shape)), 1, float(SizeY(*shape))},
                     engine().random.Range(0, int(blockPrefab.size())));
}

SceneObject* GamePlay::MakePiece(BlockType type, int index, const BlockMatrix& shape, const std::string& name,
                                 Vec3 localPos, Vec3 touchSize, int colour) {
    Engine& e = engine();
    SceneObject* piece = e.CreateObject(name, blockQ);
    auto* seter = piece->AddComponent<BlockSeter>();
    auto* box = piece->AddComponent<TouchBox>();
    auto* move = piece->AddComponent<BlockMoveMent>();
    move->startPos = localPos;
    piece->localPosition = localPos;
    // Only the address is kept, so the shape must outlive the piece; callers pass entries of the
    // BlockData catalogue.
    seter->blockArray = &shape;
    seter->blockType = type;
    seter->blockIndex = index;
    box->center = {-0.5f, 0.5f, -0.5f};
    box->size = touchSize;
    // Kept inactive until its cubes are in place and its scale is zero, so it is never shown half
    // built.
    piece->SetActive(false);
    const SceneObject* cubeTemplate =
        colour >= 0 && colour < int(blockPrefab.size()) ? blockPrefab[size_t(colour)].get() : nullptr;
    blockQList.push_back(piece);
    // Cubes are created in the same row-by-row order in which BlockSeter walks the filled cells,
    // since it pairs the k-th child with the k-th cell.
    for (int a = 0; a < SizeX(shape); ++a)
        for (int b = 0; b < SizeY(shape); ++b)
            if (shape[size_t(a)][size_t(b)] != 0 && cubeTemplate) e.Instantiate(*cubeTemplate, piece);
    seter->ArengeBlock();
    piece->localScale = {0, 0, 0};
    piece->SetActive(true);
    // Grows the piece from nothing to a scale of 0.8. ArengeBlock spaces cubes 1.25 apart, so in
    // the queue they end up 1.25 * 0.8 = 1 unit apart.
    e.tweens.LocalScale(*piece, Vec3::One() * (1 / 1.25f), 0.5f)->SetEase(Ease::OutQuad);
    return piece;
}

// The tutorial waits two seconds before its next step; a real game deals again only when the last
// queued piece has gone.
void GamePlay::RemoveBlock_BlockQList(SceneObject* piece) {
    std::erase(blockQList, piece);
    if (gameType == GameType::Tutorial) {
        Invoke("NextTutorial", 2);
    } else if (blockQList.empty()) {
        CreateBlockQ();
    }
}

void GamePlay::ResetQBlock() {
    // The list holds plain pointers, so pieces already marked destroyed are passed over before it
    // is cleared.
    for (SceneObject* piece : blockQList)
        if (piece && !piece->IsDestroyed()) engine().Destroy(piece);
    blockQList.clear();
}

void GamePlay::TestCheckGmaeOver() { StartCoroutine(BlockMoveMent::CheckGameOver()); }
