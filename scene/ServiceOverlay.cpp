#include "scene/ServiceOverlay.h"

#include <algorithm>
#include <array>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/services/GameServices.h"
#include "platform/services/LeaderboardDate.h"
#include "platform/ui/Ui.h"
#include "scene/JoinPrompt.h"
#include "scene/Palette.h"
#include "scene/Panels.h"
#include "scene/UiBuild.h"
#include "ui/AudioManager.h"

namespace {

constexpr size_t kRowsShown = Standings::kPlayersShown;     // players on the board
constexpr size_t kRecordsShown = Standings::kRecordsShown;  // the local player's latest records
// Characters of a player's name on the board: what its column holds on one line, the widest
// letters at the smallest size with "  (you)" beside them. Cut before the label lays it out, so
// that a name of any length costs the same.
constexpr size_t kNameShown = 12;
// On the online board a name stands alone (the player's row is marked instead): it keeps the
// service's longest, 16, and a name of wide letters that its column cannot hold is cut to fit.
constexpr size_t kOnlineNameShown = 16;
// A landscape card is as tall as its taller block needs (in block units), never taller than the
// screen: a sheet from edge to edge left the blocks floating in empty card.
constexpr float kLocalCardHeight = 1040, kOnlineCardHeight = 1200, kUprightCardHeight = 1560;
float CardHeight(float k, float wide) { return k > 0 ? std::min(kUprightCardHeight, wide * k) : kUprightCardHeight; }

// Names, dates and messages come from outside the game: shown as they are, never as tags.
Label* Write(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, float width, float size,
             const std::string& text, Color color, TextAlign align = TextAlign::Left) {
    Label* l = AddPlainLabel(AnchoredRect(e, parent, name, kCentre, pos, {width, size * 1.4f}), text, size, color);
    l->align = align;
    return l;
}

// The day a record was set, on the player's own calendar; the time of day says little on a
// board of best scores.
std::string Day(const std::string& date) { return LeaderboardDate::LocalDay(date); }

// 58311 as "58,311".
std::string Grouped(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

Button* TextButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                   const std::string& caption, bool lit) {
    return MakeTextButton(e, parent, name, pos, size, Panels::DefaultSprites().largeButton,
                          lit ? Palette::accent : Palette::buttonMedium, caption,
                          lit ? Palette::background : Palette::text, 0.42f, 30);
}

// Where a block of a card goes: its coordinates on an upright screen, moved and scaled. A
// landscape screen is short: there the blocks stand side by side, larger, so that their words
// stay readable.
struct Place {
    float k = 1;
    Vec2 at{0, 0};
    Vec2 P(float x, float y) const { return {at.x + k * x, at.y + k * y}; }
    float S(float v) const { return k * v; }
};
// On the landscape layout's canvas, the blocks' scale: large enough that their smallest words
// (38 units) come out at 12 pixels and a little more, up to 1.4; 0 on an upright screen.
float WideScale(Engine& e, SceneObject* canvas) {
    auto* c = canvas ? canvas->GetComponent<Canvas>() : nullptr;
    if (!c || c->minimumHeight <= 0) return 0;
    const float pixelsPerUnit = c->ScaleFactor(e.ScreenSize());
    return std::clamp(12.5f / (pixelsPerUnit * 38), 1.f, 1.4f);
}
// The two blocks of a card side by side, each centred in its half.
Place Left(float k, float middleY) { return {k, {-(470 * k + 30), -middleY * k}}; }
Place Right(float k, float middleY) { return {k, {470 * k + 30, -middleY * k}}; }

constexpr std::array<BoardSpan, 3> kSpans = {BoardSpan::Day, BoardSpan::Week, BoardSpan::All};
constexpr std::array<const char*, 3> kSpanNames = {"Day", "Week", "All"};
constexpr std::array<const char*, 3> kSpanCaptions = {"Today", "This week", "All time"};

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
    online_.reset();
    reading_.reset();  // an answer still on its way finds nothing to fill
}

void ServiceOverlay::ShowLeaderboard(const Standings& standings) {
    if (!canvas) return;
    OnlineBoard* online = engine().services.onlineBoard.get();
    if (online && online->State().joined) {
        local_ = standings;  // shown when the service cannot be reached
        ShowOnline();
        return;
    }
    ShowLocal(standings, online != nullptr);
}

void ServiceOverlay::ShowLocal(const Standings& standings, bool offerJoin) {
    CloseLeaderboard();
    Engine& e = engine();
    const Panels::Sprites& s = Panels::DefaultSprites();
    SceneObject* root = Cover(e, canvas, "LeaderboardOverlay", s.dim, Palette::dim);
    // A tap anywhere closes it: every picture on it belongs to this one button.
    root->AddComponent<Button>()->AddListener([this] { CloseLeaderboard(); });
    board_ = root->Ref();

    // The players above the records; side by side on a landscape screen.
    const float k = WideScale(e, canvas);
    const Place top = k > 0 ? Left(k, 286) : Place{};
    const Place mine = k > 0 ? Right(k, -490) : Place{};
    SceneObject* card = AnchoredRect(e, root, "Card", {0.5f, 0.5f}, {0, 0},
                                     {k > 0 ? 2 * 940 * k + 60 : 940, CardHeight(k, kLocalCardHeight)});
    Paint(card, s.card, Palette::panel);
    Write(e, card, "Title", top.P(0, 680), top.S(860), top.S(96), "Leaderboard", Palette::accent, TextAlign::Center);
    // Name, best and date side by side, the best right-aligned and the date left-aligned, with
    // a clear gap between those two.
    const float nameX = -170, bestX = 110, dateX = 350;
    Write(e, card, "Player", top.P(nameX, 560), top.S(480), top.S(40), "PLAYER", Palette::textMuted);
    Write(e, card, "Best", top.P(bestX, 560), top.S(180), top.S(40), "BEST", Palette::textMuted, TextAlign::Right);
    Write(e, card, "Date", top.P(dateX, 560), top.S(220), top.S(40), "DATE", Palette::textMuted);

    float y = 480;
    size_t shown = std::min(kRowsShown, standings.players.size());
    for (size_t i = 0; i < shown; ++i, y -= 84) {
        const LeaderboardEntry& p = standings.players[i];
        bool local = p.player == standings.localPlayer;
        SceneObject* row = AnchoredRect(e, card, local ? "LocalRow" : "Row" + std::to_string(i), {0.5f, 0.5f},
                                        top.P(0, y), {top.S(860), top.S(74)});
        if (local) Paint(row, s.titleStroke, Palette::accent.WithAlpha(0.22f));
        Color ink = local ? Palette::accent : Palette::text;
        std::string name = std::to_string(i + 1) + ". " + ShownText(p.player, kNameShown) + (local ? "  (you)" : "");
        Write(e, row, "Name", {top.S(nameX), 0}, top.S(460), top.S(46), name, ink);
        Write(e, row, "Best", {top.S(bestX), 0}, top.S(180), top.S(46), std::to_string(p.best), ink, TextAlign::Right);
        Write(e, row, "Date", {top.S(dateX), 0}, top.S(220), top.S(38), Day(p.date), Palette::textMuted);
    }
    if (standings.players.empty())
        Write(e, card, "Empty", top.P(0, y), top.S(860), top.S(46), "No scores yet", Palette::textMuted,
              TextAlign::Center);

    // The local player's records, the latest first.
    float hy = -260;
    Write(e, card, "RecordsTitle", mine.P(0, hy), mine.S(860), mine.S(56), "Your records", Palette::accent,
          TextAlign::Center);
    hy -= 90;
    size_t n = standings.history.size();
    for (size_t k = 0; k < std::min(kRecordsShown, n); ++k, hy -= 70) {
        const LeaderboardRecord& r = standings.history[n - 1 - k];
        SceneObject* row =
            AnchoredRect(e, card, "Record" + std::to_string(k), {0.5f, 0.5f}, mine.P(0, hy), {mine.S(860), mine.S(64)});
        // The score ends and the date begins 20 units either side of the middle.
        Write(e, row, "Score", {mine.S(-170), 0}, mine.S(300), mine.S(44), std::to_string(r.score), Palette::text,
              TextAlign::Right);
        Write(e, row, "Date", {mine.S(150), 0}, mine.S(260), mine.S(38), Day(r.date), Palette::textMuted);
    }
    if (n == 0)
        Write(e, card, "NoRecords", mine.P(0, hy), mine.S(860), mine.S(40), "Finish a game to set one",
              Palette::textMuted, TextAlign::Center);
    if (offerJoin) {
        // The player said "not now" to the online board: the way back in, in place of the hint.
        Button* join = TextButton(e, card, "JoinOnline", mine.P(0, -690), {mine.S(620), mine.S(110)},
                                  "Join the online board", true);
        join->AddListener([this] {
            AudioManager::ClickFeedback();
            CloseLeaderboard();
            if (JoinPrompt* prompt = JoinPrompt::Find()) prompt->Show();
        });
        return;
    }
    Write(e, card, "Hint", mine.P(0, -720), mine.S(860), mine.S(38), "Tap to close", Palette::textMuted,
          TextAlign::Center);
}

struct ServiceOverlay::Online {
    std::weak_ptr<SceneObject> root;
    SceneObject* card = nullptr;
    std::array<Button*, 3> tabs{};
    SceneObject* content = nullptr;  // made again for every answer, page and tab
    Button *previous = nullptr, *next = nullptr;
    Label* pageText = nullptr;
    Place top, mine;  // the board's block, and the player's own place with Close
};

void ServiceOverlay::ShowOnline() {
    CloseLeaderboard();
    Engine& e = engine();
    const Panels::Sprites& s = Panels::DefaultSprites();
    auto on = std::make_shared<Online>();
    SceneObject* root = Cover(e, canvas, "LeaderboardOverlay", s.dim, Palette::dim);
    // A tap beside the card closes it; the card itself takes its presses.
    root->AddComponent<Button>()->AddListener([this] { CloseLeaderboard(); });
    board_ = on->root = root->Ref();

    // The board above the player's own place; side by side on a landscape screen.
    const float k = WideScale(e, canvas);
    const Place top = on->top = k > 0 ? Left(k, 202) : Place{};
    on->mine = k > 0 ? Right(k, -548) : Place{};
    SceneObject* card = on->card = AnchoredRect(e, root, "Card", {0.5f, 0.5f}, {0, 0},
                                                {k > 0 ? 2 * 940 * k + 60 : 940, CardHeight(k, kOnlineCardHeight)});
    Paint(card, s.card, Palette::panel);
    card->AddComponent<Button>()->interactable = false;
    Write(e, card, "Title", top.P(0, 690), top.S(860), top.S(80), "Leaderboard", Palette::accent, TextAlign::Center);
    SceneObject* tabs = AnchoredRect(e, card, "Tabs", {0.5f, 0.5f}, top.P(0, 575), {top.S(900), top.S(100)});
    for (size_t i = 0; i < kSpans.size(); ++i) {
        on->tabs[i] = TextButton(e, tabs, kSpanNames[i], {top.S(-295.f + 295.f * float(i)), 0}, {top.S(280), top.S(96)},
                                 kSpanCaptions[i], kSpans[i] == span_);
        on->tabs[i]->AddListener([this, span = kSpans[i]] {
            AudioManager::ClickFeedback();
            ShowSpan(span);
        });
    }
    SceneObject* pager = AnchoredRect(e, card, "Pager", {0.5f, 0.5f}, top.P(0, -285), {top.S(900), top.S(96)});
    on->previous = TextButton(e, pager, "Previous", {top.S(-330), 0}, {top.S(220), top.S(92)}, "Back", false);
    on->previous->AddListener([this] {
        AudioManager::ClickFeedback();
        TurnPage(-1);
    });
    on->pageText = Write(e, pager, "Page", {0, 0}, top.S(400), top.S(40), "", Palette::textMuted, TextAlign::Center);
    on->next = TextButton(e, pager, "Next", {top.S(330), 0}, {top.S(220), top.S(92)}, "More", false);
    on->next->AddListener([this] {
        AudioManager::ClickFeedback();
        TurnPage(1);
    });
    const Place& mine = on->mine;
    Button* close = TextButton(e, card, "Close", mine.P(0, -722), {mine.S(300), mine.S(92)}, "Close", false);
    close->AddListener([this] {
        AudioManager::ClickFeedback();
        CloseLeaderboard();
    });
    online_ = on;
    page_ = 0;
    Read();
}

void ServiceOverlay::ShowSpan(BoardSpan span) {
    if (!online_ || !LeaderboardShowing()) return;
    span_ = span;
    page_ = 0;
    for (size_t i = 0; i < kSpans.size(); ++i)
        if (Button* tab = online_->tabs[i]) {
            bool lit = kSpans[i] == span_;
            tab->gameObject().GetComponent<Image>()->color = lit ? Palette::accent : Palette::buttonMedium;
            if (SceneObject* text = tab->gameObject().FindDescendant("Text"))
                text->GetComponent<Label>()->color = lit ? Palette::background : Palette::text;
        }
    Read();
}

void ServiceOverlay::TurnPage(int by) {
    if (!online_ || !answer_) return;
    long long pages = std::max<long long>(1, (long long)(answer_->entries.size() + kPageRows - 1) / kPageRows);
    long long to = std::clamp<long long>((long long)page_ + by, 0, pages - 1);
    if (size_t(to) == page_) return;
    page_ = size_t(to);
    FillOnline();
}

void ServiceOverlay::Read() {
    answered_ = false;
    answer_.reset();
    FillOnline();  // "Loading" until the answer comes
    auto reading = reading_ = std::make_shared<int>(0);
    std::weak_ptr<int> awaited = reading;
    std::weak_ptr<SceneObject> root = online_->root;
    BoardSpan span = span_;
    engine().services.onlineBoard->Read(span, [this, awaited, root, span](std::optional<BoardPage> page) {
        // Another tab, or the board closed, while this one was on its way.
        auto r = root.lock();
        if (awaited.expired() || !r || r->IsDestroyed() || span != span_) return;
        answered_ = true;
        answer_ = std::move(page);
        FillOnline();
    });
}

void ServiceOverlay::FillOnline() {
    if (!online_ || !LeaderboardShowing()) return;
    Engine& e = engine();
    const Panels::Sprites& s = Panels::DefaultSprites();
    if (online_->content) e.Destroy(online_->content);
    SceneObject* card = online_->card;
    SceneObject* content = online_->content = AnchoredRect(e, card, "Content", {0.5f, 0.5f}, {0, 0}, {0, 0});
    const Place &top = online_->top, &mine = online_->mine;
    // Rank, name and best in columns, the numbers right-aligned.
    const float rankX = -360, nameX = -30, bestX = 327;
    auto row = [&](const Place& at, const std::string& name, float y, float height, const BoardRow& r) {
        SceneObject* o =
            AnchoredRect(e, content, r.mine ? "MyRow" : name, {0.5f, 0.5f}, at.P(0, y), {at.S(880), at.S(height - 6)});
        if (r.mine) Paint(o, s.titleStroke, Palette::accent.WithAlpha(0.22f), false);
        Color ink = r.mine ? Palette::accent : Palette::text;
        Write(e, o, "Rank", {at.S(rankX), 0}, at.S(180), at.S(38), "#" + Grouped(r.rank),
              r.mine ? Palette::accent : Palette::textMuted, TextAlign::Right);
        Label* n = Write(e, o, "Name", {at.S(nameX), 0}, at.S(450), at.S(42), ShownText(r.name, kOnlineNameShown), ink);
        n->minScale = 0.9f;
        n->cutToFit = true;
        Write(e, o, "Best", {at.S(bestX), 0}, at.S(245), at.S(42), Grouped(r.score), ink, TextAlign::Right);
    };
    auto header = [&](float y) {
        Write(e, content, "Player", top.P(nameX, y), top.S(450), top.S(38), "PLAYER", Palette::textMuted);
        Write(e, content, "Best", top.P(bestX, y), top.S(245), top.S(38), "BEST", Palette::textMuted, TextAlign::Right);
    };
    SceneObject* pager = online_->previous ? online_->previous->gameObject().parent() : nullptr;
    if (!answered_) {
        if (pager) pager->SetActive(false);
        Write(e, content, "Status", top.P(0, 490), top.S(860), top.S(40), "Loading\xe2\x80\xa6", Palette::textMuted,
              TextAlign::Center);
        return;
    }
    if (!answer_) {
        // No service: this device's board, under a line that says why.
        if (pager) pager->SetActive(false);
        Label* why = Write(e, content, "Status", top.P(0, 470), top.S(860), top.S(40),
                           "Can't reach the online board. This device's scores:", Palette::accent, TextAlign::Center);
        why->gameObject().GetComponent<RectTransform>()->sizeDelta = {top.S(860), top.S(110)};
        why->minScale = 1;
        header(380);
        float y = 310;
        size_t shown = std::min(kRowsShown, local_.players.size());
        for (size_t i = 0; i < shown; ++i, y -= 74) {
            const LeaderboardEntry& p = local_.players[i];
            BoardRow r{(long long)i + 1, p.player, p.best, p.date, p.player == local_.localPlayer};
            row(top, "Row" + std::to_string(i), y, 74, r);
        }
        if (shown == 0)
            Write(e, content, "Empty", top.P(0, y), top.S(860), top.S(42), "No scores yet", Palette::textMuted,
                  TextAlign::Center);
        return;
    }
    const BoardPage& page = *answer_;
    Write(e, content, "Status", top.P(0, 490), top.S(860), top.S(40),
          Grouped(page.total) + (page.total == 1 ? " player" : " players"), Palette::textMuted, TextAlign::Center);
    header(430);
    size_t first = page_ * kPageRows, last = std::min(page.entries.size(), first + kPageRows);
    float y = 368;
    for (size_t i = first; i < last; ++i, y -= 62) row(top, "Row" + std::to_string(i - first), y, 62, page.entries[i]);
    if (page.entries.empty())
        Write(e, content, "Empty", top.P(0, y), top.S(860), top.S(42), "No scores yet", Palette::textMuted,
              TextAlign::Center);
    if (pager) {
        pager->SetActive(page.entries.size() > kPageRows);
        online_->pageText->text = std::to_string(first + 1) + "\xe2\x80\x93" + std::to_string(last) + " of " +
                                  std::to_string(page.entries.size());
        online_->previous->interactable = page_ > 0;
        online_->next->interactable = last < page.entries.size();
        online_->previous->gameObject().GetComponent<Image>()->color.a = page_ > 0 ? 1.f : 0.4f;
        online_->next->gameObject().GetComponent<Image>()->color.a = last < page.entries.size() ? 1.f : 0.4f;
    }
    // The player's own place, wherever it is, and who is around it.
    if (!page.me) {
        Label* none = Write(e, content, "MyPlace", mine.P(0, -375), mine.S(860), mine.S(44),
                            "No score of yours on this board yet", Palette::textMuted, TextAlign::Center);
        none->minScale = 0.9f;
        return;
    }
    Write(e, content, "MyPlace", mine.P(0, -375), mine.S(860), mine.S(48),
          "#" + Grouped(page.me->rank) + " of " + Grouped(page.total), Palette::accent, TextAlign::Center);
    float ay = -435;
    // Rows of 52, so that the fifth ends clear of Close.
    for (size_t i = 0; i < std::min<size_t>(page.around.size(), 5); ++i, ay -= 52)
        row(mine, "Around" + std::to_string(i), ay, 52, page.around[i]);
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
