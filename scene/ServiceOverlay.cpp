#include "scene/ServiceOverlay.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameServices.h"
#include "platform/LeaderboardDate.h"
#include "platform/Routine.h"
#include "platform/Ui.h"
#include "scene/Palette.h"
#include "scene/Panels.h"
#include "scene/UiBuild.h"

namespace {

constexpr size_t kRowsShown = Standings::kPlayersShown;     // players on the board
constexpr size_t kRecordsShown = Standings::kRecordsShown;  // the local player's latest records
// Characters of a player's name on the board: what its column holds on one line, the widest
// letters at the smallest size with "  (you)" beside them. Cut before the label lays it out, so
// that a name of any length costs the same.
constexpr size_t kNameShown = 12;

Image* Paint(SceneObject* o, const Sprite& s, Color color) {
    auto* img = o->AddComponent<Image>();
    img->SetSprite(s);
    img->color = color;
    return img;
}

Label* Write(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, float width, float size,
             const std::string& text, Color color, TextAlign align = TextAlign::Left) {
    SceneObject* o = AnchoredRect(e, parent, name, {0.5f, 0.5f}, pos, {width, size * 1.4f});
    auto* l = o->AddComponent<Label>();
    // Names, dates and messages come from outside the game: shown as they are, never as tags.
    l->richText = false;
    l->text = text;
    l->fontSize = size;
    l->color = color;
    l->align = align;
    return l;
}

// The day a record was set, on the player's own calendar; the time of day says little on a
// board of best scores.
std::string Day(const std::string& date) { return LeaderboardDate::LocalDay(date); }

}  // namespace

void ServiceOverlay::Awake() { engine().services.serviceScreens = this; }

void ServiceOverlay::OnDestroy() {
    if (engine().services.serviceScreens == this) engine().services.serviceScreens = nullptr;
}

bool ServiceOverlay::LeaderboardShowing() const {
    auto b = board_.lock();
    return b && !b->IsDestroyed();
}

void ServiceOverlay::Update() {
    // The back key closes the board before anything under it sees the key.
    if (LeaderboardShowing() && engine().input.GetKeyDown(Key::Back)) {
        engine().input.Consume(Key::Back);
        CloseLeaderboard();
    }
}

void ServiceOverlay::CloseLeaderboard() {
    if (auto b = board_.lock()) engine().Destroy(b.get());
    board_.reset();
}

void ServiceOverlay::ShowLeaderboard(const Standings& standings) {
    if (!canvas) return;
    CloseLeaderboard();
    Engine& e = engine();
    const Panels::Sprites& s = Panels::DefaultSprites();
    SceneObject* root = e.CreateObject("LeaderboardOverlay", canvas);
    root->AddComponent<RectTransform>()->Stretch();
    Paint(root, s.dim, Palette::dim);
    // A tap anywhere closes it: every picture on it belongs to this one button.
    root->AddComponent<Button>()->AddListener([this] { CloseLeaderboard(); });
    board_ = root->Ref();

    SceneObject* card = AnchoredRect(e, root, "Card", {0.5f, 0.5f}, {0, 0}, {940, 1560});
    Paint(card, s.card, Palette::panel);
    Write(e, card, "Title", {0, 680}, 860, 96, "Leaderboard", Palette::accent, TextAlign::Center);
    // Name, best and date side by side, the best right-aligned and the date left-aligned, with
    // a clear gap between those two.
    const float nameX = -170, bestX = 110, dateX = 345;
    Write(e, card, "Player", {nameX, 560}, 480, 40, "PLAYER", Palette::textMuted);
    Write(e, card, "Best", {bestX, 560}, 180, 40, "BEST", Palette::textMuted, TextAlign::Right);
    Write(e, card, "Date", {dateX, 560}, 210, 40, "DATE", Palette::textMuted);

    float y = 480;
    size_t shown = std::min(kRowsShown, standings.players.size());
    for (size_t i = 0; i < shown; ++i, y -= 84) {
        const LeaderboardEntry& p = standings.players[i];
        bool local = p.player == standings.localPlayer;
        SceneObject* row =
            AnchoredRect(e, card, local ? "LocalRow" : "Row" + std::to_string(i), {0.5f, 0.5f}, {0, y}, {860, 74});
        if (local) Paint(row, s.titleStroke, Palette::accent.WithAlpha(0.22f));
        Color ink = local ? Palette::accent : Palette::text;
        std::string name = std::to_string(i + 1) + ". " + ShownText(p.player, kNameShown) + (local ? "  (you)" : "");
        Write(e, row, "Name", {nameX, 0}, 460, 46, name, ink);
        Write(e, row, "Best", {bestX, 0}, 180, 46, std::to_string(p.best), ink, TextAlign::Right);
        Write(e, row, "Date", {dateX, 0}, 210, 34, Day(p.date), Palette::textMuted);
    }
    if (standings.players.empty()) Write(e, card, "Empty", {0, y}, 860, 46, "No scores yet", Palette::textMuted);

    // The local player's records, the latest first.
    float hy = -260;
    Write(e, card, "RecordsTitle", {0, hy}, 860, 56, "Your records", Palette::accent, TextAlign::Center);
    hy -= 90;
    size_t n = standings.history.size();
    for (size_t k = 0; k < std::min(kRecordsShown, n); ++k, hy -= 70) {
        const LeaderboardRecord& r = standings.history[n - 1 - k];
        SceneObject* row = AnchoredRect(e, card, "Record" + std::to_string(k), {0.5f, 0.5f}, {0, hy}, {860, 64});
        // The score ends and the date begins 20 units either side of the middle.
        Write(e, row, "Score", {-170, 0}, 300, 44, std::to_string(r.score), Palette::text, TextAlign::Right);
        Write(e, row, "Date", {150, 0}, 260, 36, Day(r.date), Palette::textMuted);
    }
    if (n == 0)
        Write(e, card, "NoRecords", {0, hy}, 860, 40, "Finish a game to set one", Palette::textMuted,
              TextAlign::Center);
    Write(e, card, "Hint", {0, -720}, 860, 34, "Tap to close", Palette::textMuted, TextAlign::Center);
}

void ServiceOverlay::ShowMessage(const std::string& text, float seconds) {
    if (!canvas) return;
    Engine& e = engine();
    if (auto old = message_.lock()) e.Destroy(old.get());
    const Panels::Sprites& s = Panels::DefaultSprites();
    // Below the row of round buttons, so that it hides none of them.
    SceneObject* box = AnchoredRect(e, canvas, "ServiceMessage", {0.5f, 0}, {0, 130}, {1000, 180});
    Image* back = Paint(box, s.card, Palette::panel);
    back->raycastTarget = false;  // a message never stands in the way of a press
    auto* label = Write(e, box, "Text", {0, 0}, 940, 32, text, Palette::text, TextAlign::Center);
    label->gameObject().GetComponent<RectTransform>()->sizeDelta = {940, 170};  // two lines
    message_ = box->Ref();
    StartCoroutine(HideMessageAfter(seconds, message_));
}

Routine ServiceOverlay::HideMessageAfter(float seconds, std::weak_ptr<SceneObject> message) {
    co_await WaitForSecondsRealtime(seconds);
    if (auto m = message.lock()) engine().Destroy(m.get());
}
