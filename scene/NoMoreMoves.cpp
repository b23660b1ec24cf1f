/*
 * Builds a hidden banner under a panel, then times, places and fades it from Update while the game
 * is over. The clock shownFor_ carries the state between frames: below 0 means hidden, from 0 up
 * it adds frame time. Build leaves gamePlay null, and Update does nothing until it is assigned.
 */
#include "scene/NoMoreMoves.h"

#include <algorithm>

#include "core/GamePlay.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "scene/Palette.h"
#include "scene/UiBuild.h"

namespace {
constexpr Vec2 kBand{760, 150};
}  // namespace

NoMoreMoves* NoMoreMoves::Build(Engine& e, SceneObject* panel, Canvas* canvas) {
    auto* n = panel->AddComponent<NoMoreMoves>();
    n->canvas = canvas;
    // Update stands it on the board's middle, wherever that shows.
    SceneObject* banner = n->banner = AnchoredRect(e, panel, "NoMoreMoves", {0.5f, 0.5f}, {0, 0}, {0, 0});
    n->band = AnchoredRect(e, banner, "Band", kCentre, {0, 0}, kBand)->AddComponent<Image>();
    n->band->picture = Picture::Pill;
    n->band->color = Palette::accent;
    n->band->raycastTarget = false;
    n->words = AddLabel(AnchoredRect(e, banner, "Words", kCentre, {0, 0}, {kBand.x - 80, kBand.y - 24}),
                        "No more moves", 74, Palette::background);
    banner->SetActive(false);
    return n;
}

bool NoMoreMoves::showing() const { return banner && banner->ActiveInHierarchy(); }

void NoMoreMoves::Hide() {
    shownFor_ = -1;
    if (banner) banner->SetActive(false);
}

void NoMoreMoves::OnEnable() { Hide(); }

void NoMoreMoves::Update() {
    if (!banner || !gamePlay) return;
    // Hiding also resets the clock, so the next game over waits the full kWait again.
    if (!gamePlay->isGameOver || !gamePlay->BoardStatus()) {
        Hide();
        return;
    }
    // The first frame counts as 0 whatever its deltaTime, so a long frame can't shorten the wait.
    shownFor_ = shownFor_ < 0 ? 0 : shownFor_ + engine().deltaTime;
    if (shownFor_ < kWait) return;
    banner->SetActive(true);
    // Over the middle of the board as the camera shows it.
    if (Camera* camera = engine().mainCamera; camera && canvas) {
        const Vec2 screen = engine().ScreenSize();
        const Vec2 at = PixelToCanvas(*canvas, camera->WorldToScreenPoint({5.25f, 1.3f, 5.75f}, screen), screen);
        // The banner is anchored at its parent's centre, so the canvas centre is subtracted to get
        // an offset.
        if (auto* rt = banner->GetComponent<RectTransform>()) rt->anchoredPosition = at - canvas->Rect(screen).Center();
    }
    // At 0.55 s this gives (0.55 - 0.45) / 0.2 = 0.5; from 0.65 s it stays at 1.
    const float a = std::clamp((shownFor_ - kWait) / kFadeIn, 0.f, 1.f);
    band->color.a = a;
    words->color.a = a;
}
