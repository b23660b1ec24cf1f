#include "scene/JoinPrompt.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/services/OnlineBoard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Ui.h"
#include "scene/Palette.h"
#include "scene/Panels.h"
#include "scene/UiBuild.h"
#include "services/LeaderBoard.h"
#include "ui/AudioManager.h"

namespace {

Label* Write(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize,
             const std::string& text, Color color) {
    return AddPlainLabel(AnchoredRect(e, parent, name, kCentre, pos, size), text, fontSize, color);
}

Button* TextButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                   const std::string& caption, Color face, Color ink) {
    return MakeTextButton(e, parent, name, pos, size, Panels::DefaultSprites().largeButton, face, caption, ink, 0.4f);
}

// On the landscape layout's canvas (a short screen), how much larger the prompt is drawn: enough
// that its smallest words (38 units) come out at 12 pixels and a little more.
float Scale(Engine& e, SceneObject* canvas) {
    auto* c = canvas ? canvas->GetComponent<Canvas>() : nullptr;
    if (!c || c->minimumHeight <= 0) return 1;
    return std::clamp(12.5f / (c->ScaleFactor(e.ScreenSize()) * 38), 1.f, 1.5f);
}

// What the service takes: no spaces at the ends (a player means the name without them).
std::string Trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

void JoinPrompt::Awake() { instance = this; }

void JoinPrompt::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void JoinPrompt::OpenLeaderboard() {
    if (instance && instance->Due()) {
        instance->Show();
        return;
    }
    LeaderBoard::ShowLeaderboard();
}

bool JoinPrompt::Due() const {
    Engine& e = engine();
    if (!e.services.onlineBoard || e.prefs.GetInt(kDeclinedKey, 0) == 1) return false;
    return !e.services.onlineBoard->State().joined;
}

bool JoinPrompt::Showing() const {
    auto r = root_.lock();
    return r && !r->IsDestroyed();
}

void JoinPrompt::Close() {
    if (auto r = root_.lock()) engine().Destroy(r.get());
    root_.reset();
    field_ = nullptr;
    error_ = nullptr;
    join_ = notNow_ = nullptr;
    joining_ = false;
    alive_ = std::make_shared<int>(0);  // an answer still on its way finds nothing to change
}

void JoinPrompt::Show() {
    Engine& e = engine();
    if (!canvas || !e.services.onlineBoard) return;
    Close();
    const Panels::Sprites& s = Panels::DefaultSprites();
    SceneObject* root = Cover(e, canvas, "JoinPrompt", s.dim, Palette::dim);
    root_ = root->Ref();

    // Larger on a short landscape screen, so that its smallest words stay readable.
    const float k = Scale(e, canvas);
    auto P = [k](float x, float y) { return Vec2{x * k, y * k}; };
    SceneObject* card = AnchoredRect(e, root, "Card", {0.5f, 0.5f}, {0, 0}, P(940, 1000));
    Paint(card, s.card, Palette::panel);
    Write(e, card, "Title", P(0, 390), P(860, 120), 80 * k, "Join the online board?", Palette::accent);
    Label* about = Write(e, card, "About", P(0, 230), P(840, 170), 44 * k,
                         "Your best score goes on one board with every player's, under the name below.", Palette::text);
    about->minScale = 0.9f;

    // The name: a field of its own, tapped or reached by Tab.
    SceneObject* box = AnchoredRect(e, card, "Name", {0.5f, 0.5f}, P(0, 60), P(760, 130));
    Image* frame = Paint(box, s.card, Palette::background);
    frame->cornerRadius = 30 * k;
    box->AddComponent<Button>();
    Label* shown = Write(e, box, "Text", {0, 0}, P(720, 110), 56 * k, "", Palette::text);
    shown->minScale = 0.9f;  // a name of sixteen wide letters fits, the caret with it
    auto* field = box->AddComponent<TextField>();
    field->label = shown;
    field->maxLength = 16;
    field->SetSuggestion(e.services.onlineBoard->SuggestedName());
    field->onSubmit = [this] { JoinPressed(); };
    field->onChange = [this] { SayError(""); };
    field_ = field;
    Write(e, card, "Rule", P(0, -40), P(760, 60), 38 * k, "3 to 16 letters, digits or signs", Palette::textMuted);
    error_ = Write(e, card, "Error", P(0, -135), P(860, 120), 40 * k, "", Palette::cubes[0]);
    error_->minScale = 0.95f;  // a long reason wraps rather than shrinks

    join_ = TextButton(e, card, "Join", P(-215, -285), P(380, 130), "Join", Palette::accent, Palette::background);
    join_->AddListener([this] { JoinPressed(); });
    notNow_ = TextButton(e, card, "NotNow", P(215, -285), P(380, 130), "Not now", Palette::buttonMedium, Palette::text);
    notNow_->AddListener([this] { NotNowPressed(); });
    Write(e, card, "Private", P(0, -420), P(860, 70), 38 * k, "Nothing leaves this device until you join.",
          Palette::textMuted);

    field->Focus();  // the keyboard comes up with the prompt
}

void JoinPrompt::Busy(bool busy) {
    joining_ = busy;
    if (join_) join_->interactable = !busy;
    if (notNow_) notNow_->interactable = !busy;
    if (busy) SayError("Joining\xe2\x80\xa6");
}

void JoinPrompt::SayError(const std::string& text) {
    if (error_) error_->text = text;
}

void JoinPrompt::JoinPressed() {
    Engine& e = engine();
    if (!Showing() || joining_ || !field_ || !e.services.onlineBoard) return;
    AudioManager::ClickFeedback();
    std::string name = Trimmed(field_->text());
    if (name.empty()) {
        SayError("Choose a name first");
        return;
    }
    Busy(true);
    std::weak_ptr<int> still = alive_;
    e.services.onlineBoard->Join(name, [this, still](const std::string& error) {
        if (still.expired()) return;  // the prompt closed meanwhile
        Busy(false);
        if (!error.empty()) {
            SayError(error);
            return;
        }
        // Answered: should the service lose the player one day, the question is asked afresh.
        engine().prefs.SetInt(kDeclinedKey, 0);
        Close();
        LeaderBoard::ShowLeaderboard();
    });
}

void JoinPrompt::NotNowPressed() {
    if (!Showing() || joining_) return;
    AudioManager::ClickFeedback();
    engine().prefs.SetInt(kDeclinedKey, 1);
    Close();
    LeaderBoard::ShowLeaderboard();  // this device's board, which offers joining again
}

void JoinPrompt::Update() {
    if (!Showing()) return;
    Input& in = engine().input;
    if (in.GetKeyDown(Key::Back)) {
        in.Consume(Key::Back);
        // A step back from the question is an answer too: not now.
        if (!joining_) {
            engine().prefs.SetInt(kDeclinedKey, 1);
            Close();
        }
    }
}
