#include "ui/FocusRing.h"

#include <algorithm>
#include <cmath>

#include "core/KeyPlay.h"
#include "platform/engine/Engine.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Ui.h"

void FocusRing::Awake() { Ring(); }

// Made again when it went with a button it was on.
SceneObject* FocusRing::Ring() {
    if (auto ring = ring_.lock(); ring && !ring->IsDestroyed()) return ring.get();
    SceneObject* ring = engine().CreateObject("FocusRing", &gameObject());
    auto* rt = ring->AddComponent<RectTransform>();
    rt->Stretch();
    rt->sizeDelta = {28, 28};  // just outside the button
    auto* img = ring->AddComponent<Image>();
    img->picture = Picture::RoundedRect;
    img->border = 8;
    img->raycastTarget = false;
    ring->SetActive(false);
    ring_ = ring->Ref();
    return ring;
}

void FocusRing::RemapReferences(const CloneMap& map) { accentSample = map.Map(accentSample); }

std::vector<Button*> FocusRing::Reachable() const {
    struct At {
        Button* button;
        Vec2 centre;
    };
    std::vector<At> found;
    Engine& e = engine();
    Vec2 screen = e.ScreenSize();
    // Every button on this canvas, the overlays' included.
    auto visit = [&](auto& self, SceneObject& o) -> void {
        if (!o.ActiveInHierarchy()) return;
        if (auto* b = o.GetComponent<Button>(); b && b->interactable) {
            UiRect r;
            auto* canvas = o.GetComponentInParent<Canvas>();
            if (canvas && UiRectOf(o, screen, r)) {
                Vec2 px = CanvasToPixel(*canvas, r.Center(), screen);
                // What covers it (an overlay, a panel over another) takes the focus instead.
                if (UiRaycast(e, px).button == b) found.push_back({b, px});
            }
        }
        for (auto& child : o.children()) self(self, *child);
    };
    visit(visit, gameObject());
    // A row is the buttons whose middles lie within a few pixels of height of each other.
    std::stable_sort(found.begin(), found.end(), [](const At& a, const At& b) {
        if (std::fabs(a.centre.y - b.centre.y) > 8) return a.centre.y < b.centre.y;
        return a.centre.x < b.centre.x;
    });
    std::vector<Button*> out;
    for (auto& f : found) out.push_back(f.button);
    return out;
}

Button* FocusRing::Focused() const {
    auto o = focused_.lock();
    return o && !o->IsDestroyed() ? o->GetComponent<Button>() : nullptr;
}

bool FocusRing::Showing() const {
    auto ring = ring_.lock();
    return ring && !ring->IsDestroyed() && ring->activeSelf();
}

void FocusRing::Show(Button* b) {
    SceneObject* ring = Ring();
    if (!b) return;
    focused_ = b->gameObject().Ref();
    // Drawn with the button, just over it, wherever the button moves.
    ring->SetParent(&b->gameObject());
    if (auto* img = ring->GetComponent<Image>(); img && accentSample) img->color = accentSample->color;
    ring->SetActive(true);
    // The ring on a text field gives it the keys; on a button, it takes them back.
    if (auto* field = b->gameObject().GetComponent<TextField>())
        field->Focus();
    else
        engine().input.SetTextFocus(nullptr);
}

void FocusRing::Hide() {
    if (auto ring = ring_.lock(); ring && !ring->IsDestroyed()) {
        ring->SetActive(false);
        ring->SetParent(&gameObject());
    }
}

void FocusRing::Update() {
    Input& in = engine().input;
    if (in.PointerActive()) {
        Hide();
        return;
    }
    if (in.KeysDown().empty()) {
        // The focused button gone (its screen closed) or covered: the ring goes to the first.
        if (Showing()) {
            auto buttons = Reachable();
            Button* f = Focused();
            if (buttons.empty())
                Hide();
            else if (std::find(buttons.begin(), buttons.end(), f) == buttons.end())
                Show(buttons.front());
        }
        return;
    }
    if (KeyPlay::GameTakesKeys()) {
        Hide();
        return;
    }
    for (Key k : in.KeysDown()) {
        auto buttons = Reachable();
        if (buttons.empty()) {
            Hide();
            return;
        }
        auto it = std::find(buttons.begin(), buttons.end(), Focused());
        bool wasShowing = Showing() && it != buttons.end();
        int i = wasShowing ? int(it - buttons.begin()) : 0;
        int n = int(buttons.size());
        switch (k) {
            case Key::Tab:
            case Key::Right:
            case Key::Down:
                // The first key shows the ring on the first button; the next ones move it.
                Show(buttons[size_t(wasShowing ? (i + 1) % n : 0)]);
                break;
            case Key::ShiftTab:
            case Key::Left:
            case Key::Up:
                Show(buttons[size_t(wasShowing ? (i + n - 1) % n : n - 1)]);
                break;
            case Key::Enter:
            case Key::Space:
                if (wasShowing)
                    buttons[size_t(i)]->Click();  // as a tap's release over it
                else
                    Show(buttons.front());
                break;
            default:
                break;
        }
    }
}
