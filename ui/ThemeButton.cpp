/*
 * Runs one card of the theme panel: it paints the preview, and a click marks the card, has the
 * theme manager apply its number and raises a class-wide event. Cards listen to that event between
 * OnEnable and OnDisable, and those with another number unmark themselves.
 */
#include "ui/ThemeButton.h"

#include <algorithm>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "ui/AudioManager.h"
#include "ui/ThemeManager.h"

void ThemeButton::SelectEvent::Remove(const void* owner) {
    for (auto& l : listeners_)
        if (l.first == owner) {
            l.first = nullptr;
            l.second = nullptr;
        }
    // During a raise the entry is only emptied, because erasing it would shift the indexes the
    // running loop counts on.
    if (raising_ == 0) std::erase_if(listeners_, [](auto& l) { return !l.second; });
}

bool ThemeButton::SelectEvent::HasListeners() const {
    return std::any_of(listeners_.begin(), listeners_.end(), [](auto& l) { return bool(l.second); });
}

void ThemeButton::SelectEvent::Raise(int num, Color color) {
    ++raising_;
    size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
        Listener f = listeners_[i].second;  // a copy: the listener may change the list
        if (f) f(num, color);
    }
    // A listener may raise again: the inner call brings the count from 2 to 1 and erases nothing,
    // the outer one reaches 0 and clears the emptied entries.
    if (--raising_ == 0) std::erase_if(listeners_, [](auto& l) { return !l.second; });
}

void ThemeButton::OnEnable() {
    OnSelectTheme.Add(this, [this](int n, Color c) { DeSelectTheme(n, c); });
}

void ThemeButton::OnDisable() { OnSelectTheme.Remove(this); }

void ThemeButton::Start() {
    // The preview's corners: 0 lower left, 1 upper left, 2 upper right, 3 lower right.
    if (SceneObject* preview = gameObject().GetChild(0)) {
        auto corner = [&](size_t i) -> Image* {
            SceneObject* c = preview->GetChild(i);
            return c ? c->GetComponent<Image>() : nullptr;
        };
        leftDownImage = corner(0);
        leftTopImage = corner(1);
        rightTopImage = corner(2);
        rightDownImage = corner(3);
    }
    if (myTheme) {
        // The lower-left corner keeps the look the scene gives it.
        if (leftTopImage && myTheme->boardTileColor.size() > 1) leftTopImage->color = myTheme->boardTileColor[1];
        if (rightTopImage && !myTheme->boardTileColor.empty()) rightTopImage->color = myTheme->boardTileColor[0];
        if (rightDownImage) rightDownImage->color = myTheme->backGroundColor;
    }
    if (auto* button = gameObject().GetComponent<Button>()) button->AddListener([this] { OnClick(); });
    ThemeManager* manager = ThemeManager::I();
    // The stored theme's card goes through a whole click, so it is marked and its theme applied
    // from the start.
    if (manager && manager->CurentTheme() == num) {
        OnClick();
        engine().log.Info("ThemeButtonStart is Call Num:" + std::to_string(num));
    }
}

void ThemeButton::OnClick() { SelectTheme(); }

void ThemeButton::SelectTheme() {
    Color background = myTheme ? myTheme->backGroundColor : Color{};
    if (selectedFrame) selectedFrame->SetActive(true);
    if (statusText) {
        statusText->gameObject().SetActive(true);
        statusText->text = "Selected";
        statusText->color = background;
    }
    if (ThemeManager* manager = ThemeManager::I()) manager->SetTheme(num);
    AudioManager::ClickFeedback();
    if (OnSelectTheme.HasListeners()) OnSelectTheme.Raise(num, background);
}

void ThemeButton::DeSelectTheme(int selectThemeNum, Color selectThemeColor) {
    // The chosen card hears its own event too and must keep its mark.
    if (selectThemeNum == num) return;
    if (selectedFrame) selectedFrame->SetActive(false);
    if (!statusText) return;
    statusText->gameObject().SetActive(true);
    statusText->text = "Select";
    // The colour is the chosen theme's, not this card's: when 2 is selected, card 0 shows "Select"
    // in theme 2's background colour.
    statusText->color = selectThemeColor;
}

// Unmarks the card whatever its number; unlike DeSelectTheme, it leaves a hidden label hidden.
void ThemeButton::ChangeColor(const Theme& theme) {
    if (selectedFrame) selectedFrame->SetActive(false);
    if (!statusText) return;
    statusText->text = "Select";
    statusText->color = theme.backGroundColor;
}
