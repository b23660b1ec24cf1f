#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"

class Button;
class Label;
class TextField;

// Asks, the first time the leaderboard is opened with an online board configured, whether the
// player wants their best score on it and under which name: a name made up for them is
// offered, never their login name. Join registers them and opens the board; a refusal shows
// in the prompt. Not now (or the back key) keeps everything on this device, and is remembered:
// the board's own screen offers joining again.
class JoinPrompt : public ComponentOf<JoinPrompt> {
public:
    static inline JoinPrompt* instance = nullptr;
    // Null without a log line when there is none, as the managers' `Find()`.
    static JoinPrompt* Find() { return instance; }
    SceneObject* canvas = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The leaderboard button's way in: the prompt when it is due, else the leaderboard.
    static void OpenLeaderboard();
    // Whether the prompt is due: a service configured, the player not joined and not asked yet.
    bool Due() const;
    void Show();
    bool Showing() const;
    void Close();

    // The answers, as the buttons give them.
    void JoinPressed();
    void NotNowPressed();

    // The preference that remembers a "Not now".
    static constexpr const char* kDeclinedKey = "OnlineBoardDeclined";

private:
    void Busy(bool busy);
    void SayError(const std::string& text);
    std::weak_ptr<SceneObject> root_;
    TextField* field_ = nullptr;
    Label* error_ = nullptr;
    Button *join_ = nullptr, *notNow_ = nullptr;
    bool joining_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers check that the prompt is still this one
};
