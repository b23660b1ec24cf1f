#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/input/Input.h"

class Button;
class Image;

// The buttons of the screen that shows, by keys: a ring in the theme's accent colour goes round
// one of them, Tab and the arrows move it in reading order, Enter or Space presses it as a tap
// does. It shows from the first key press to the next move of a pointer. While a game is
// playing the keys are the game's.
class FocusRing : public ComponentOf<FocusRing> {
public:
    // Gives the ring its colour, the accent's as the theme paints it now.
    Image* accentSample = nullptr;

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    // The buttons a tap could press now (showing, pressable, not under another element), in
    // reading order: top to bottom, then left to right.
    std::vector<Button*> Reachable() const;
    Button* Focused() const;
    bool Showing() const;

private:
    void Show(Button* b);
    void Hide();
    SceneObject* Ring();
    std::weak_ptr<SceneObject> ring_;
    std::weak_ptr<SceneObject> focused_;
};
