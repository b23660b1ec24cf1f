#include "scene/ScorePopups.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/GamePlay.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "scene/Palette.h"
#include "scene/UiBuild.h"

namespace {

constexpr float kLength = 0.8f;  // seconds from showing to gone
constexpr float kRise = 150;     // canvas units the points climb meanwhile
constexpr float kPieceSize = 92, kLinesSize = 124, kPraiseSize = 112;
constexpr float kAbove = 40;  // canvas units over the cubes' tops where the points start
// Three a move (the piece's points, the lines', the praise), and the previous move's still
// fading when the player is quick.
constexpr int kSlots = 6;

// Up fast and slowing, in at once, out over the second half.
AnimationClipPtr RiseClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Rise";
    clip->length = kLength;
    clip->sample = [](SceneObject& slot, float t) {
        SceneObject* text = slot.GetChild(0);
        if (!text) return;
        float k = std::clamp(t / kLength, 0.f, 1.f);
        if (auto* rt = text->GetComponent<RectTransform>()) rt->anchoredPosition.y = kRise * (1 - (1 - k) * (1 - k));
        float alpha = k < 0.1f ? k / 0.1f : k > 0.5f ? std::max(0.f, 1 - (k - 0.5f) / 0.5f) : 1.f;
        if (auto* label = text->GetComponent<Label>()) label->color.a = alpha;
        if (auto* shadow = text->GetComponent<Outline>()) shadow->effectColor.a = 0.5f * alpha;
    };
    return clip;
}

}  // namespace

ScorePopups* ScorePopups::Build(Engine& e, SceneObject* parent, Canvas* canvas) {
    SceneObject* root = e.CreateObject("ScorePopups", parent);
    root->AddComponent<RectTransform>()->Stretch();
    auto* popups = root->AddComponent<ScorePopups>();
    popups->canvas = canvas;
    auto rise = RiseClip();
    for (int i = 0; i < kSlots; ++i) {
        // The slot stands on the point; its child, the words, climbs from it.
        SceneObject* slot = AnchoredRect(e, root, "Popup" + std::to_string(i), {0, 0}, {0, 0}, {0, 0});
        SceneObject* text = AnchoredRect(e, slot, "Points", {0.5f, 0.5f}, {0, 0}, {480, kLinesSize * 1.4f});
        auto* label = text->AddComponent<Label>();
        label->fontSize = kPieceSize;
        label->color = Palette::accent;
        // A soft dark edge under the words, so that they read over cubes of their own colour.
        auto* shadow = text->AddComponent<Outline>();
        shadow->effectColor = Color{0, 0, 0, 0.5f};
        shadow->effectDistance = {0, -5};
        auto* anim = slot->AddComponent<Animation>();
        anim->clips = {rise};
        slot->SetActive(false);
        popups->slots.push_back({slot, label, shadow, anim});
    }
    return popups;
}

void ScorePopups::Show(const PlacedPiece& placed) {
    Camera* camera = engine().mainCamera;
    if (!gamePlay || !canvas || !camera || slots.empty()) return;
    const Vec2 screen = engine().ScreenSize();
    // Over the middle of the tops of the given cells' cubes, in canvas units.
    auto over = [&](auto&& each) {
        Vec3 sum{};
        int n = 0;
        each([&](int r, int c) {
            if (SceneObject* cube = gamePlay->CubeOf(r, c)) {
                sum = sum + cube->TransformPoint({0, 0.5f, 0});
                ++n;
            }
        });
        if (n == 0) return Vec2{-1e6f, -1e6f};
        return PixelToCanvas(*canvas, camera->WorldToScreenPoint(sum * (1.f / float(n)), screen), screen) +
               Vec2{0, kAbove};
    };
    const Vec2 piece = over([&](auto&& cell) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (placed.cells[size_t(r)][size_t(c)]) cell(r, c);
    });
    if (placed.piecePoints > 0 && piece.x > -1e5f) Pop(piece, placed.piecePoints, kPieceSize);
    if (placed.linePoints <= 0) return;
    Vec2 lines = over([&](auto&& cell) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if ((placed.rows & (1u << r)) || (placed.columns & (1u << c))) cell(r, c);
    });
    if (lines.x < -1e5f) return;
    // The lines' points stand clear of the piece's when the two would overlap.
    if (std::abs(lines.x - piece.x) < 260 && std::abs(lines.y - piece.y) < kLinesSize * 1.2f)
        lines.y = piece.y + kLinesSize * 1.2f;
    Pop(lines, placed.linePoints, kLinesSize);
    // Several lines at once earn a word over their points; the points stay 8 a line.
    if (const char* praise = Praise(std::popcount(placed.rows) + std::popcount(placed.columns)))
        Pop(lines + Vec2{0, kLinesSize * 1.15f}, praise, kPraiseSize);
}

const char* ScorePopups::Praise(int lines) {
    if (lines >= 4) return "Amazing!";
    if (lines == 3) return "Excellent!";
    if (lines == 2) return "Great!";
    return nullptr;
}

void ScorePopups::Pop(Vec2 at, int points, float fontSize) {
    // Appended, not `"+" + std::to_string(points)`: GCC 12 at -O3 warns falsely (-Wrestrict) there.
    std::string text = "+";
    text += std::to_string(points);
    Pop(at, text, fontSize);
}

void ScorePopups::Pop(Vec2 at, const std::string& text, float fontSize) {
    Slot& s = slots[next_];
    next_ = (next_ + 1) % slots.size();
    if (auto* rt = s.object->GetComponent<RectTransform>()) rt->anchoredPosition = at;
    s.label->text = text;
    s.label->fontSize = fontSize;
    // The theme keeps the words in its accent; the rise only fades them in and out.
    s.label->color.a = 0;
    s.shadow->effectColor.a = 0;
    s.object->SetActive(true);
    s.anim->Play("Rise");
}

void ScorePopups::Update() {
    for (Slot& s : slots)
        if (s.object->activeSelf() && !s.anim->isPlaying()) s.object->SetActive(false);
}
