// The guided tutorial of a first run: three prepared boards, one piece each, one place it fits.
#include <algorithm>

#include "core/GamePlay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "ui/UIManager.h"

namespace {
// The whole board blocked: a challenge then opens only its own pattern.
void BlockAll(Grid8<int>& board) {
    for (auto& row : board) row.fill(2);
}

void ShowMessage(Label* label, const char* text) {
    if (label) label->text = text;
}
}  // namespace

// A cube of a challenge's pattern, in the first cube colour of the theme in use: the cell may
// still have the colour of the piece dropped there in the challenge before.
void GamePlay::ShowPatternCube(int row, int column) {
    SceneObject* cube = CubeOf(row, column);
    if (!cube) return;
    cube->SetActive(true);
    const SceneObject* model = !blockPrefab.empty() ? blockPrefab[0].get()
                               : blockBoardPrefab   ? blockBoardPrefab->GetChild(0)
                                                    : nullptr;
    auto* from = model ? model->GetComponent<MeshRenderer>() : nullptr;
    auto* to = cube->GetComponent<MeshRenderer>();
    if (from && to) to->material = from->material;
}

void GamePlay::TutorialGame() {
    if (tutorialFun.empty()) return;
    // Leaving during the last challenge and playing again in the same run has no challenge
    // after it: play the last one again, and the tutorial ends after it as usual.
    const int step = std::min(count, int(tutorialFun.size()) - 1);
    tutorialFun[size_t(step)]();
    count = count + 1;
}

void GamePlay::NextTutorial() {
    if (count <= 2) {
        ResetBoard();
        TutorialGame();
        return;
    }
    if (UIManager* ui = UIManager::I()) ui->PanelAnim(DisplayPanel::TutorialCompletePanel);
    Tutorial(1);
    gameType = GameType::RealGame;
    OnGameFirstTimeStart = [this] { CreateBlockQ(); };
}

void GamePlay::FirstChelange() {
    CreateBlockQ(1, 1);
    ShowMessage(tutorialMessageText, "Make Vertical Lines");
    BlockAll(gamePlayBoard);
    for (int c = 3; c <= 4; ++c)
        for (int r = 0; r < 8; ++r) {
            if (r == 4) {
                gamePlayBoard[4][size_t(c)] = 0;
                continue;
            }
            engine().log.Info("IsCalled");
            ShowPatternCube(r, c);
            gamePlayBoard[size_t(r)][size_t(c)] = 1;
        }
}

void GamePlay::SecondChelange() {
    ShowMessage(tutorialMessageText, "Make Horizontal Lines");
    CreateBlockQ(1, 0);
    BlockAll(gamePlayBoard);
    for (int r = 3; r <= 4; ++r)
        for (int c = 0; c < 8; ++c) {
            if (c == 4) {
                gamePlayBoard[size_t(r)][4] = 0;
                continue;
            }
            ShowPatternCube(r, c);
            gamePlayBoard[size_t(r)][size_t(c)] = 1;
        }
}

void GamePlay::ThardChelange() {
    ShowMessage(tutorialMessageText, "Make Vertical and Horizontal Lines");
    CreateBlockQ(0, 0);
    BlockAll(gamePlayBoard);
    for (int k = 0; k < 8; ++k) {
        if (k == 4) {
            gamePlayBoard[4][4] = 0;
            continue;
        }
        ShowPatternCube(4, k);
        ShowPatternCube(k, 4);
        gamePlayBoard[size_t(k)][4] = 1;
        gamePlayBoard[4][size_t(k)] = 1;
    }
}
