#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/math/Math.h"
#include "ui/Theme.h"

class Image;
class Label;

// One theme of the theme panel: a preview in the theme's colours and a status label.
class ThemeButton : public ComponentOf<ThemeButton> {
public:
    // The class-wide event of a selection: the theme's number and its background colour.
    // Listeners are kept by owner so that each can take itself off again.
    class SelectEvent {
    public:
        using Listener = std::function<void(int, Color)>;
        void Add(const void* owner, Listener f) { listeners_.push_back({owner, std::move(f)}); }
        void Remove(const void* owner);
        bool HasListeners() const;
        // Listeners added while it runs wait for the next time; those removed are skipped.
        void Raise(int num, Color color);

    private:
        std::vector<std::pair<const void*, Listener>> listeners_;
        int raising_ = 0;
    };
    static SelectEvent OnSelectTheme;

    int num = 0;
    ThemePtr myTheme;
    Label* statusText = nullptr;
    SceneObject* selectedFrame = nullptr;  // marks the card of the chosen theme, beside "Selected"
    Image* leftTopImage = nullptr;
    Image* rightTopImage = nullptr;
    Image* rightDownImage = nullptr;
    Image* leftDownImage = nullptr;

    ThemeButton() = default;
    ThemeButton(const ThemeButton&) = default;
    ~ThemeButton() override { OnSelectTheme.Remove(this); }  // never left behind in the class-wide list

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void OnClick();
    void SelectTheme();
    void DeSelectTheme(int selectThemeNum, Color selectThemeColor);
    void ChangeColor(const Theme& theme);
};

inline ThemeButton::SelectEvent ThemeButton::OnSelectTheme;
