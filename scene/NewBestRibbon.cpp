#include "scene/NewBestRibbon.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Tween.h"
#include "platform/ui/Ui.h"
#include "scene/Palette.h"
#include "scene/UiBuild.h"
#include "ui/ThemeManager.h"

namespace {

constexpr float kLength = 1.1f;  // the clip: the ribbon's pop and the burst
constexpr float kPop = 0.3f;
constexpr Vec2 kBand{600, 130};
constexpr float kGravity = -1900;  // canvas units a second, squared
constexpr int kPieces = 32;

AnimationClipPtr NewBestClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "NewBest";
    clip->length = kLength;
    clip->sample = [](SceneObject& ribbon, float t) {
        if (SceneObject* panel = ribbon.parent())
            if (auto* r = panel->GetComponent<NewBestRibbon>()) r->Pose(t);
    };
    return clip;
}

}  // namespace

NewBestRibbon* NewBestRibbon::Build(Engine& e, SceneObject* panel) {
    auto* r = panel->AddComponent<NewBestRibbon>();
    // Above the title, where the panel has room at every window shape.
    SceneObject* ribbon = r->ribbon = AnchoredRect(e, panel, "NewBest", {0.5f, 0.5f}, {0, 835}, {0, 0});
    r->band = AnchoredRect(e, ribbon, "Band", kCentre, {0, 0}, kBand)->AddComponent<Image>();
    r->band->picture = Picture::Pill;
    r->band->color = Palette::accent;
    r->band->raycastTarget = false;  // nothing of it takes a press meant for the panel's buttons
    r->words = AddLabel(AnchoredRect(e, ribbon, "Words", kCentre, {0, 0}, {kBand.x - 60, kBand.y - 20}), "New best!",
                        68, Palette::background);
    // The burst: bits of colour thrown up and out from the ribbon, falling back over the title.
    // Their directions are fixed, spread evenly with a little irregularity, so that every new
    // best looks the same.
    for (int i = 0; i < kPieces; ++i) {
        bool dot = i % 3 == 0;
        SceneObject* o = AnchoredRect(e, ribbon, "Confetti" + std::to_string(i), {0.5f, 0.5f}, {0, 0},
                                      dot ? Vec2{22, 22} : (i % 2 ? Vec2{16, 30} : Vec2{30, 16}));
        auto* img = o->AddComponent<Image>();
        img->picture = dot ? Picture::Circle : Picture::Rect;
        img->raycastTarget = false;
        float a = 6.2831853f * (float(i) + 0.37f * std::sin(float(i) * 2.3f)) / float(kPieces);
        float speed = 620 + 380 * (0.5f + 0.5f * std::sin(float(i) * 1.7f));
        Vec2 v{std::cos(a) * speed * 1.3f, std::sin(a) * speed * 0.8f + 520};
        r->confetti.push_back({o, img, o->GetComponent<RectTransform>(), v});
    }
    r->anim = ribbon->AddComponent<Animation>();
    r->anim->clips = {NewBestClip()};
    ribbon->SetActive(false);
    return r;
}

bool NewBestRibbon::showing() const { return ribbon && ribbon->ActiveInHierarchy(); }

void NewBestRibbon::Show() {
    if (!ribbon) return;
    // The theme keeps the band in its accent and the words in its background, with the rest of
    // the interface; the burst takes its cubes' colours and its accent, from the theme now applied.
    const Color accent = band->color;
    const Theme* t = nullptr;
    if (themes && !themes->theme.empty()) {
        int n = themes->CurentTheme();
        if (n >= 0 && size_t(n) < themes->theme.size()) t = themes->theme[size_t(n)].get();
    }
    for (size_t i = 0; i < confetti.size(); ++i) {
        Color c = accent;
        if (t && !t->blockPrefab.empty() && i % 4 != 0) {
            const auto& cube = t->blockPrefab[i % t->blockPrefab.size()];
            if (auto* mr = cube ? cube->GetComponent<MeshRenderer>() : nullptr; mr && mr->material)
                c = mr->material->color;
        }
        confetti[i].image->color = c;
        confetti[i].object->SetActive(true);
    }
    ribbon->SetActive(true);
    anim->Play("NewBest");
    bursting_ = true;
    Pose(0);  // as it starts, in the frame that shows it
}

void NewBestRibbon::OnEnable() {
    if (ribbon) ribbon->SetActive(false);
    bursting_ = false;
}

void NewBestRibbon::Update() {
    if (!bursting_ || anim->isPlaying()) return;
    for (Piece& p : confetti) p.object->SetActive(false);
    bursting_ = false;
}

void NewBestRibbon::Pose(float time) {
    float t = std::clamp(time, 0.f, kLength);
    // The band springs open, the words come in over it.
    float pop = t < kPop ? Evaluate(Ease::OutBack, t / kPop) : 1.f;
    if (auto* rt = band->gameObject().GetComponent<RectTransform>()) rt->sizeDelta = kBand * (0.35f + 0.65f * pop);
    words->color.a = std::clamp((t - 0.08f) / 0.18f, 0.f, 1.f);
    // The pieces fly and fall, fading over the last third.
    float fade = std::clamp((kLength - t) / (kLength / 3), 0.f, 1.f);
    for (Piece& p : confetti) {
        p.rect->anchoredPosition = {p.velocity.x * t, p.velocity.y * t + 0.5f * kGravity * t * t};
        p.image->color.a = fade;
    }
}
