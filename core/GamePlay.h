#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/BlockData.h"
#include "core/GameType.h"
#include "persistence/DealRecord.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/math/Random.h"

class Label;

template <class T>
using Grid8 = std::array<std::array<T, 8>, 8>;

// What a placement did to the board, for the scene's effects (the settle of the new cubes,
// the points rising over them): the cells the piece filled, the lines it cleared, a bit each,
// and the points of each.
struct PlacedPiece {
    Grid8<bool> cells{};
    unsigned rows = 0, columns = 0;
    int piecePoints = 0, linePoints = 0;
};

// The game controller: owns the board and its scene objects, the piece queue, the tutorial's
// steps and the game-over flag, and starts every game.
class GamePlay : public ComponentOf<GamePlay> {
public:
    static GamePlay* I();
    // Null without a log line when there is none (see Managers.h for which to use).
    static GamePlay* Find() { return _instance; }

    static inline GamePlay* _instance = nullptr;
    GameType gameType = GameType::Tutorial;
    std::vector<std::function<void()>> tutorialFun;
    std::function<void()> OnGameFirstTimeStart;
    Label* tutorialMessageText = nullptr;
    static inline bool isBoardCreat = false;
    std::array<MaterialPtr, 2> boardTileColor;
    std::shared_ptr<SceneObject> boardPrefab;
    std::shared_ptr<SceneObject> blockBoardPrefab;
    std::shared_ptr<SceneObject> shadowBoardPrefab;
    std::vector<std::shared_ptr<SceneObject>> blockPrefab;
    SceneObject* gameBoard = nullptr;
    SceneObject* blockQ = nullptr;
    std::vector<SceneObject*> blockQList;
    MaterialPtr notPlacedMaterial;
    std::array<float, 3> blockPos{-4.0f, 0.25f, 4.5f};
    Grid8<int> gamePlayBoard{};
    Grid8<SceneObject*> blockBoard{};
    Grid8<SceneObject*> shadowBoard{};
    Grid8<int> gamePlayBoard2{};
    bool IsDataAvialbel = false;
    bool isGameOver = false;
    static inline int count = 0;
    // Told of every placement once its points are added and its sound plays. The game does
    // not use it: the scene's effects listen.
    std::function<void(const PlacedPiece&)> onPiecePlaced;
    // The real game's deal: its seed and the moves made, kept beside the saved game. `dealWhole`:
    // the moves are all the game's since its seed, so that a replay from the seed gives this game
    // (not so for a game resumed without its record, which goes on from a new seed).
    DealRecord deal;
    bool dealWhole = false;

    // A real game's piece was dropped with its origin on (row, column): the move joins the record.
    void RecordMove(const SceneObject* piece, int row, int column);
    // The stream the real game's pieces are dealt from.
    Random& dealStream() { return dealStream_; }

    // The "Tutorial" preference: 0 until the tutorial is complete, then 1.
    int Tutorial() const;
    void Tutorial(int value);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool Call(std::string_view name) override;

    // The board.
    void CreateGameBoard();
    void ResetBoard();
    void ClearHoleShadowBoard();
    void BoardStatus(bool status);
    bool BoardStatus() const;
    SceneObject* CubeOf(int row, int column) const;  // the cube that shows a filled cell

    // The queue.
    void CreateBlockQ();
    SceneObject* CreateBlockQ(int type, int rotateIndex);
    void RemoveBlock_BlockQList(SceneObject* piece);
    void ResetQBlock();

    // The end of the game.
    void GameOver();
    Routine GameOverEffect();
    void TestCheckGmaeOver();
    // The player leaves the game on screen (home, or a new game): the end-of-game check of its
    // last drop and its game-over sequence stop here, so that nothing of them follows the player
    // onto the next screen.
    void EndPendingGameOver();

    // The tutorial.
    void TutorialGame();
    void NextTutorial();
    void FirstChelange();
    void SecondChelange();
    void ThardChelange();

private:
    // Counts the game-over sequences ended by leaving; a fade's step of an ended one does nothing.
    unsigned endedGameOvers_ = 0;
    // The deal's own stream, seeded by the game's seed: nothing else draws from it, so the pieces
    // depend on the seed and the moves alone.
    Random dealStream_;
    bool dealStarted_ = false;
    // The queued pieces by the slot the deal gave them (a restored piece is renamed after its
    // place in the queue, but its moves are the deal's slot).
    std::array<const SceneObject*, 3> dealSlots_{};
    std::vector<int> resumedSlots_;

    // `online`: the service's seed when one is ready, for a game the online board may count.
    void NewDeal(bool online = true);
    // A game of the service's seed, submitted at its end: its answer gives the report's log line.
    struct OnlineReport;
    std::shared_ptr<OnlineReport> onlineReport_;
    void SubmitOnline();
    void ReportOnline(const std::shared_ptr<OnlineReport>& report);
    // The saved game's record of its deal, checked against the saved board, score and queue.
    void ResumeDeal();

    // `colour`: the index of the piece's cube template.
    SceneObject* MakePiece(BlockType type, int index, const BlockMatrix& shape, const std::string& name, Vec3 localPos,
                           Vec3 touchSize, int colour);
    void ShowPatternCube(int row, int column);
};
