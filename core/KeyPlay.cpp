#include "core/KeyPlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchBox.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

namespace {
// The cell a held piece's origin falls in is read from where the piece stands, which is
// 2.2 beyond the pointer along z; a pointer's drag clamps it to the piece's limits. These give
// the pointer point that brings the piece's origin inside (row, column), if one does.
constexpr float kCellX = 1.5f, kCellZ = 1.65f, kHeldAhead = 2.2f;

bool PointerFor(const BlockMoveMent& m, int row, int column, Vec3& point) {
    float x0 = m.botomLeftBoard.x + kCellX * float(column), z0 = m.botomLeftBoard.z + kCellZ * float(row);
    // Inside the cell with a margin, and inside what the drag's clamps let the piece reach.
    float xLo = std::max(x0 + 0.05f, -0.5f), xHi = std::min(x0 + kCellX - 0.05f, std::max(-0.5f, m.maxX));
    float zLo = std::max(z0 + 0.05f, -7.f + kHeldAhead),
          zHi = std::min(z0 + kCellZ - 0.05f, std::max(-7.f, m.maxZ) + kHeldAhead);
    if (xLo > xHi || zLo > zHi) return false;
    float x = std::clamp(x0 + kCellX * 0.5f, xLo, xHi), z = std::clamp(z0 + kCellZ * 0.5f, zLo, zHi);
    point = {x, 0, z - kHeldAhead};
    return true;
}

// A cell the piece's origin can stand on: the piece inside the board, and reachable by a drag.
bool OnBoard(const BlockMoveMent& m, int row, int column) {
    const BlockMatrix& shape = *m.blockSeter->blockArray;
    Vec3 unused;
    return row >= 0 && column >= 0 && column + SizeX(shape) <= 8 && row + SizeY(shape) <= 8 &&
           PointerFor(m, row, column, unused);
}

void PlaySoundIfAny(SoundType2 s) {
    if (AudioManager* a = AudioManager::I()) a->PlaySound(s);
}
}  // namespace

SceneObject* KeyPlay::PieceInSlot(int slot) {
    GamePlay* gp = GamePlay::I();
    if (!gp || slot < 0 || slot >= int(gp->blockPos.size())) return nullptr;
    for (SceneObject* piece : gp->blockQList) {
        auto* move = piece->GetComponent<BlockMoveMent>();
        auto* box = piece->GetComponent<TouchBox>();
        if (!move || !box || !box->enabled() || !piece->ActiveInHierarchy()) continue;
        // A piece's slot is the queue place it stands at (the tutorial's one piece included).
        int nearest = 0;
        for (int i = 1; i < int(gp->blockPos.size()); ++i)
            if (std::fabs(gp->blockPos[size_t(i)] - move->startPos.x) <
                std::fabs(gp->blockPos[size_t(nearest)] - move->startPos.x))
                nearest = i;
        if (nearest == slot) return piece;
    }
    return nullptr;
}

std::pair<int, int> KeyPlay::StartCell(BlockMoveMent& m) {
    if (!m.blockSeter) m.Start();
    std::pair<int, int> best{-1, -1}, bestAny{-1, -1};
    float bestD = std::numeric_limits<float>::max(), bestAnyD = bestD;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            if (!OnBoard(m, row, column)) continue;
            const BlockMatrix& shape = *m.blockSeter->blockArray;
            float dr = float(row) + float(SizeY(shape)) * 0.5f - 4, dc = float(column) + float(SizeX(shape)) * 0.5f - 4;
            float d = dr * dr + dc * dc;
            if (d < bestAnyD) bestAnyD = d, bestAny = {row, column};
            if (d < bestD && m.CheckObjSetOnBoard(column, row)) bestD = d, best = {row, column};
        }
    return best.first >= 0 ? best : bestAny;
}

BlockMoveMent* KeyPlay::HeldMove() const {
    auto piece = held_.lock();
    if (!piece || piece->IsDestroyed()) return nullptr;
    auto* move = piece->GetComponent<BlockMoveMent>();
    // Put back or placed by another way (the game going home, a reset): no longer held.
    return move && BlockMoveMent::curentBlockMoveMent == move ? move : nullptr;
}

SceneObject* KeyPlay::Held() const {
    BlockMoveMent* move = HeldMove();
    return move ? &move->gameObject() : nullptr;
}

bool KeyPlay::GameTakesKeys() {
    UIManager* ui = UIManager::I();
    GamePlay* gp = GamePlay::I();
    if (!ui || !gp || !gp->engine().mainCamera) return false;
    auto showing = [ui](DisplayPanel p) {
        SceneObject* panel = size_t(p) < ui->allPanels.size() ? ui->GetPanel(p) : nullptr;
        return panel && panel->ActiveInHierarchy();
    };
    return showing(DisplayPanel::GamePlayPanel) && !showing(DisplayPanel::GameOverPanel) &&
           !showing(DisplayPanel::TutorialCompletePanel);
}

void KeyPlay::Update() {
    if (!HeldMove()) held_.reset();
    if (engine().input.KeysDown().empty() || !GameTakesKeys()) return;
    for (Key k : engine().input.KeysDown()) Handle(k);
}

void KeyPlay::Handle(Key k) {
    // A piece the pointer holds is the pointer's.
    if (BlockMoveMent::curentBlockMoveMent && !HeldMove()) return;
    switch (k) {
        case Key::Num1:
        case Key::Num2:
        case Key::Num3:
            Pick(int(k) - int(Key::Num1));
            break;
        case Key::Tab:
        case Key::ShiftTab: {
            // The next (or the one before) of the pieces there are, from the one last taken.
            int dir = k == Key::Tab ? 1 : -1;
            int from = HeldMove() ? slot_ : (k == Key::Tab ? -1 : 3);
            for (int i = 1; i <= 3; ++i) {
                int s = ((from + dir * i) % 3 + 3) % 3;
                if (PieceInSlot(s)) {
                    if (s != slot_ || !HeldMove()) Pick(s);
                    break;
                }
            }
            break;
        }
        case Key::Up:
        case Key::Down:
        case Key::Left:
        case Key::Right:
            Step(k);
            break;
        case Key::Enter:
        case Key::Space:
            Drop();
            break;
        case Key::Backspace:
            PutBack();
            break;
        default:
            break;
    }
}

void KeyPlay::Pick(int slot) {
    if (HeldMove()) {
        if (slot == slot_) return;
        // Another slot's key lets go of this piece, even where that slot stands empty.
        PutBack();
    }
    SceneObject* piece = PieceInSlot(slot);
    if (!piece) return;
    auto* move = piece->GetComponent<BlockMoveMent>();
    // Pressed where it stands, as a finger on it would.
    engine().SendPointer(*piece, InputEvent::Type::PointerDown,
                         {engine().mainCamera->WorldToScreenPoint(piece->WorldPosition(), engine().ScreenSize()),
                          piece->WorldPosition()});
    if (BlockMoveMent::curentBlockMoveMent != move) return;
    held_ = piece->Ref();
    slot_ = slot;
    auto [row, column] = StartCell(*move);
    if (row >= 0) DragTo(row, column);
}

void KeyPlay::DragTo(int row, int column) {
    BlockMoveMent* move = HeldMove();
    Vec3 point;
    if (!move || !PointerFor(*move, row, column, point)) return;
    row_ = row;
    column_ = column;
    engine().SendPointer(move->gameObject(), InputEvent::Type::PointerMove,
                         {engine().mainCamera->WorldToScreenPoint(point, engine().ScreenSize()), point});
}

void KeyPlay::Step(Key arrow) {
    BlockMoveMent* move = HeldMove();
    if (!move) return;
    // The arrows go the way they point on the screen, however the camera shows the board:
    // the neighbouring cell that lies most that way is the step. Pixels grow downward.
    Camera& cam = *engine().mainCamera;
    Vec2 screen = engine().ScreenSize();
    auto at = [&](int row, int column) {
        return cam.WorldToScreenPoint({kCellX * float(column), 0, kCellZ * float(row)}, screen);
    };
    Vec2 want = arrow == Key::Right  ? Vec2{1, 0}
                : arrow == Key::Left ? Vec2{-1, 0}
                : arrow == Key::Up   ? Vec2{0, -1}
                                     : Vec2{0, 1};
    Vec2 here = at(row_, column_);
    int bestRow = row_, bestColumn = column_;
    float bestGo = 0;
    for (auto [dr, dc] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        Vec2 d = at(row_ + dr, column_ + dc) - here;
        float go = d.x * want.x + d.y * want.y;
        if (go > bestGo) bestGo = go, bestRow = row_ + dr, bestColumn = column_ + dc;
    }
    if ((bestRow != row_ || bestColumn != column_) && OnBoard(*move, bestRow, bestColumn)) DragTo(bestRow, bestColumn);
}

void KeyPlay::Drop() {
    BlockMoveMent* move = HeldMove();
    if (!move) return;
    if (!move->CheckObjSetOnBoard(column_, row_)) {
        // Nothing is placed and the piece stays held: a drop by keys is never a put-back.
        PlaySoundIfAny(SoundType2::RefuseSound);
        return;
    }
    Vec3 point;
    PointerFor(*move, row_, column_, point);
    engine().SendPointer(move->gameObject(), InputEvent::Type::PointerUp,
                         {engine().mainCamera->WorldToScreenPoint(point, engine().ScreenSize()), point});
    held_.reset();
}

void KeyPlay::PutBack() {
    BlockMoveMent* move = HeldMove();
    if (!move) return;
    // Dragged down off the board to the queue and let go there, as a release elsewhere.
    Vec3 point{move->gameObject().WorldPosition().x, 0, -7};
    Vec2 pixel = engine().mainCamera->WorldToScreenPoint(point, engine().ScreenSize());
    engine().SendPointer(move->gameObject(), InputEvent::Type::PointerMove, {pixel, point});
    engine().SendPointer(move->gameObject(), InputEvent::Type::PointerUp, {pixel, point});
    held_.reset();
}
