// The online board as the player meets it in the real scene: the join prompt the first time the
// leaderboard opens, its name field, and the board's tabs, pages, rank and offline line, with
// this device's board (the real database) under it when the service cannot be reached.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Recorder.h"
#include "app/ScriptedPlay.h"
#include "platform/desktop/SqliteLeaderboard.h"
#include "platform/input/Clipboard.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/TextField.h"
#include "scene/JoinPrompt.h"
#include "scene/Palette.h"
#include "scene/ServiceOverlay.h"
#include "tests/Driver.h"
#include "tests/OnlineBoardDouble.h"
#include "tests/ui/ScreensTest.h"
#include "ui/FocusRing.h"

namespace {

class OnlineBoardScreenTest : public ScreensTest {
protected:
    // A run with this device's board and, unless told otherwise, an online board to join.
    void BootOnline(bool withService = true) {
        session.reset();
        board = nullptr;
        StorePrefs(dir.path, {{"Tutorial", 1}});
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 3;
        o.services = [this, withService](Engine& e) {
            e.services.gameServices = std::make_unique<LocalGameServices>(
                e, std::make_unique<SqliteLeaderboard>(dir.path + "/leaderboard.db", e), "ann");
            if (!withService) return;
            auto online = std::make_unique<RecordingOnlineBoard>();
            board = online.get();
            e.services.onlineBoard = std::move(online);
        };
        session = std::make_unique<Session>(&backend, o);
        Frames(2);
    }
    LocalGameServices& local() { return dynamic_cast<LocalGameServices&>(*engine().services.gameServices); }
    void Settle() {
        local().Flush();
        Frames(1);
    }
    void OpenBoard() {
        Tap("HomePanel/Leaderboard");
        Settle();
    }
    bool Up(const std::string& path) {
        SceneObject* o = At(path);
        return o && !o->IsDestroyed() && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        SceneObject* o = At(path);
        auto* l = o ? o->GetComponent<Label>() : nullptr;
        return l ? l->text : "(none at " + path + ")";
    }
    TextField& field() { return *At("JoinPrompt/Name")->GetComponent<TextField>(); }
    void Press(Key k) {
        engine().PushEvent(InputEvent::KeyDown(k));
        Frames(1);
    }
    void Type(const std::string& text) {
        engine().PushEvent(InputEvent::Typed(text));
        Frames(1);
    }
    void ClearField() {
        for (int i = 0; i < 20; ++i) engine().PushEvent(InputEvent::KeyDown(Key::Backspace));
        Frames(1);
    }
    // Runs scripted play's commands on this run, as `tessaline --script` would.
    std::string Script(const std::string& commands) {
        std::ostringstream out, err;
        ScriptedPlay play(engine(), out, err);
        std::istringstream in(commands);
        EXPECT_EQ(play.Run(in), 0) << err.str();
        return out.str();
    }
    FocusRing& ring() { return *UIManager::I()->gameObject().GetComponent<FocusRing>(); }
    std::vector<std::string> Reachable() {
        std::vector<std::string> names;
        for (Button* b : ring().Reachable()) names.push_back(b->gameObject().name);
        return names;
    }

    RecordingOnlineBoard* board = nullptr;
};

// A board of `entries` players, "player 0" best, with the player at `myRank` of `total`.
BoardPage Page(BoardSpan span, int entries, long long total, long long myRank) {
    BoardPage p;
    p.span = span;
    p.total = total;
    for (int i = 0; i < entries; ++i)
        p.entries.push_back({i + 1, "player " + std::to_string(i), 10000 - i, "2026-03-01T10:00:00Z", i + 1 == myRank});
    if (myRank > 0) {
        p.me = BoardRow{myRank, "ann online", 4321, "2026-03-02T10:00:00Z", true};
        for (long long r = myRank - 2; r <= myRank + 2; ++r)
            if (r >= 1 && r <= total)
                p.around.push_back(r == myRank ? *p.me : BoardRow{r, "near " + std::to_string(r), 5000 - r, "", false});
    }
    return p;
}

TEST_F(OnlineBoardScreenTest, ThePromptAsksOnceAndNotNowKeepsEverythingOnThisDevice) {
    BootOnline();
    OpenBoard();
    ASSERT_TRUE(Up("JoinPrompt"));
    EXPECT_FALSE(Up("LeaderboardOverlay"));
    // The made-up name, ready to type over: the field has the keys, its caret at the end.
    EXPECT_EQ(field().text(), "Quiet Otter 42");
    EXPECT_TRUE(field().Focused());
    EXPECT_EQ(TextOf("JoinPrompt/Name/Text"), "Quiet Otter 42|");
    EXPECT_TRUE(board->reads.empty());

    Tap("JoinPrompt/NotNow");
    Settle();
    EXPECT_FALSE(Up("JoinPrompt"));
    EXPECT_EQ(engine().input.TextFocus(), nullptr);
    // This device's board, with the way to join again in place of the hint.
    ASSERT_TRUE(Up("LeaderboardOverlay/Card/JoinOnline"));
    EXPECT_FALSE(Up("LeaderboardOverlay/Card/Tabs"));
    EXPECT_TRUE(board->joins.empty());
    EXPECT_TRUE(board->reads.empty());  // nothing asked of the service until the player joins

    BackKey();
    OpenBoard();
    EXPECT_FALSE(Up("JoinPrompt"));
    EXPECT_TRUE(Up("LeaderboardOverlay/Card/JoinOnline"));
    BackKey();

    // Remembered across launches.
    BootOnline();
    OpenBoard();
    EXPECT_FALSE(Up("JoinPrompt"));
    Tap("LeaderboardOverlay/Card/JoinOnline");
    Frames(1);
    EXPECT_TRUE(Up("JoinPrompt"));
    EXPECT_FALSE(Up("LeaderboardOverlay"));
    // The back key at the prompt is a "not now" too, and leaves it at that.
    BackKey();
    EXPECT_FALSE(Up("JoinPrompt"));
    EXPECT_FALSE(Up("LeaderboardOverlay"));
    EXPECT_TRUE(Up("HomePanel"));
}

TEST_F(OnlineBoardScreenTest, TheBackKeyAtTheFirstPromptIsANotNow) {
    BootOnline();
    OpenBoard();
    ASSERT_TRUE(Up("JoinPrompt"));
    BackKey();
    EXPECT_FALSE(Up("JoinPrompt"));
    EXPECT_TRUE(Up("HomePanel"));  // the home screen's own back (quit) did not see the key
    EXPECT_FALSE(engine().device.quitRequested);
    OpenBoard();
    EXPECT_FALSE(Up("JoinPrompt"));
    EXPECT_TRUE(Up("LeaderboardOverlay/Card/JoinOnline"));
}

TEST_F(OnlineBoardScreenTest, WithoutAServiceTheBoardIsThisDevicesAsBefore) {
    BootOnline(false);
    OpenBoard();
    EXPECT_FALSE(Up("JoinPrompt"));
    ASSERT_TRUE(Up("LeaderboardOverlay"));
    EXPECT_EQ(TextOf("LeaderboardOverlay/Card/Hint"), "Tap to close");
    EXPECT_FALSE(Up("LeaderboardOverlay/Card/JoinOnline"));
    EXPECT_FALSE(Up("LeaderboardOverlay/Card/Tabs"));
}

TEST_F(OnlineBoardScreenTest, APlayerJoinsByTypingANameAndPressingJoin) {
    BootOnline();
    // The offered name gives way to the first letter typed.
    Script("tap HomePanel/Leaderboard\nframes 1\ntype Sam\nframes 1\ntap JoinPrompt/Join\n");
    ASSERT_EQ(board->joins, std::vector<std::string>{"Sam"});
    EXPECT_EQ(TextOf("JoinPrompt/Card/Error"), "Joining\xe2\x80\xa6");
    EXPECT_FALSE(At("JoinPrompt/Card/Join")->GetComponent<Button>()->interactable);

    // The service's refusal, in the prompt; the player tries again.
    ASSERT_TRUE(board->AnswerJoin("that name is taken"));
    Frames(1);
    EXPECT_TRUE(Up("JoinPrompt"));
    EXPECT_EQ(TextOf("JoinPrompt/Card/Error"), "that name is taken");
    EXPECT_TRUE(At("JoinPrompt/Card/Join")->GetComponent<Button>()->interactable);
    // Enter in the field joins; the spaces at the ends are not part of the name.
    Script("type \"my \"\nframes 1\nkey enter\nframes 1\n");
    ASSERT_EQ(board->joins, (std::vector<std::string>{"Sam", "Sammy"}));

    ASSERT_TRUE(board->AnswerJoin(""));
    Settle();
    EXPECT_FALSE(Up("JoinPrompt"));
    EXPECT_EQ(engine().input.TextFocus(), nullptr);
    EXPECT_TRUE(Up("LeaderboardOverlay/Card/Tabs/All"));
    EXPECT_EQ(board->reads, std::vector<BoardSpan>{BoardSpan::All});
    // Joined: the next press opens the board at once.
    BackKey();
    OpenBoard();
    EXPECT_FALSE(Up("JoinPrompt"));
    EXPECT_TRUE(Up("LeaderboardOverlay/Card/Tabs"));
}

// The offered name stands as if selected: what the player types or pastes first takes its place,
// the first Backspace clears it, and a move of the caret keeps it to edit.
TEST_F(OnlineBoardScreenTest, TheOfferedNameGivesWayToWhatThePlayerTypes) {
    BootOnline();
    OpenBoard();
    ASSERT_EQ(field().text(), "Quiet Otter 42");
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string text;
    };
    const Case cases[] = {
        {"typed", [&] { Type("Ann"); }, "Ann"},
        {"pasted",
         [&] {
             engine().services.clipboard->SetText("Bo");
             Press(Key::Paste);
         },
         "Bo"},
        {"a backspace clears it", [&] { Press(Key::Backspace); }, ""},
        {"moved into, then typed", [&] { Press(Key::Left), Type("x"); }, "Quiet Otter 4x2"},
        {"typed, then typed again", [&] { Type("Al"), Type("ex"); }, "Alex"},
    };
    for (const Case& c : cases) {
        field().SetSuggestion("Quiet Otter 42");
        c.act();
        EXPECT_EQ(field().text(), c.text) << c.what;
    }
}

TEST_F(OnlineBoardScreenTest, TheNameFieldEditsByCodePointWithinItsCap) {
    BootOnline();
    OpenBoard();
    ClearField();
    ASSERT_EQ(field().text(), "");
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string text;
        size_t caret;
    };
    const Step steps[] = {
        {"typed UTF-8", [&] { Type("Zo\xc3\xab\xf0\x9f\x99\x82"); }, "Zo\xc3\xab\xf0\x9f\x99\x82", 4},
        {"backspace takes the emoji whole", [&] { Press(Key::Backspace); }, "Zo\xc3\xab", 3},
        {"then the two-byte letter", [&] { Press(Key::Backspace); }, "Zo", 2},
        {"left, then typed at the caret", [&] { Press(Key::Left), Type("x"); }, "Zxo", 2},
        {"right past the end stops there", [&] { Press(Key::Right), Press(Key::Right), Type("!"); }, "Zxo!", 4},
        {"controls dropped", [&] { Type("a\tb\x1b\n\xc2\x85"); }, "Zxo!ab", 6},
        {"broken UTF-8 dropped", [&] { Type("\xff\xc3"); }, "Zxo!ab", 6},
        {"the keys that type are text, not keys", [&] { Press(Key::S), Press(Key::Space), Press(Key::Num1); }, "Zxo!ab",
         6},
        {"cut at 16", [&] { Type("0123456789abcdef"); }, "Zxo!ab0123456789", 16},
        {"full: nothing more", [&] { Type("z"); }, "Zxo!ab0123456789", 16},
        {"paste: the clipboard's first line",
         [&] {
             for (int i = 0; i < 16; ++i) engine().PushEvent(InputEvent::KeyDown(Key::Backspace));
             engine().services.clipboard->SetText(
                 "\xc3\x9cn\xc3\xaf"
                 "code name\nsecond line");
             Press(Key::Paste);
         },
         "\xc3\x9cn\xc3\xaf"
         "code name",
         12},
        {"paste cut at the cap", [&] { Press(Key::Paste); },
         "\xc3\x9cn\xc3\xaf"
         "code name\xc3\x9cn\xc3\xaf"
         "c",
         16},
        {"backspace at the start does nothing",
         [&] {
             for (int i = 0; i < 16; ++i) engine().PushEvent(InputEvent::KeyDown(Key::Left));
             Press(Key::Backspace);
         },
         "\xc3\x9cn\xc3\xaf"
         "code name\xc3\x9cn\xc3\xaf"
         "c",
         0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(field().text(), s.text) << s.what;
        EXPECT_EQ(field().caret(), s.caret) << s.what;
    }
    // None of those keys reached the screens: no game saved, no button pressed, nothing joined.
    EXPECT_TRUE(board->joins.empty());
    EXPECT_TRUE(Up("JoinPrompt"));
    EXPECT_FALSE(ring().Showing());
}

TEST_F(OnlineBoardScreenTest, TabReachesTheFieldAndTheButtonsAndEnterPresses) {
    BootOnline();
    OpenBoard();
    EXPECT_EQ(Reachable(), (std::vector<std::string>{"Name", "Join", "NotNow"}));
    // The first Tab shows the ring on the field, which keeps the keys.
    Press(Key::Tab);
    ASSERT_TRUE(ring().Showing());
    EXPECT_EQ(&ring().Focused()->gameObject(), At("JoinPrompt/Name"));
    Type("Ann x");
    EXPECT_EQ(field().text(), "Ann x");  // in place of the offered name
    // On Join the keys are the ring's again: typing goes nowhere, Enter presses.
    Press(Key::Tab);
    EXPECT_EQ(&ring().Focused()->gameObject(), At("JoinPrompt/Card/Join"));
    EXPECT_FALSE(field().Focused());
    EXPECT_EQ(TextOf("JoinPrompt/Name/Text"), "Ann x");  // no caret
    Type("zzz");
    EXPECT_EQ(field().text(), "Ann x");
    Press(Key::Enter);
    EXPECT_EQ(board->joins, std::vector<std::string>{"Ann x"});
    ASSERT_TRUE(board->AnswerJoin("the service is busy"));
    Frames(1);
    // Back to the field, which types again; Not now by Tab and Enter.
    Press(Key::ShiftTab);
    EXPECT_TRUE(field().Focused());
    Press(Key::Backspace);
    EXPECT_EQ(field().text(), "Ann ");
    Press(Key::Tab), Press(Key::Tab);
    EXPECT_EQ(&ring().Focused()->gameObject(), At("JoinPrompt/Card/NotNow"));
    Press(Key::Enter);
    Settle();
    EXPECT_FALSE(Up("JoinPrompt"));
    EXPECT_TRUE(Up("LeaderboardOverlay/Card/JoinOnline"));
}

TEST_F(OnlineBoardScreenTest, TheTabsPagesAndRankOfTheOnlineBoard) {
    BootOnline();
    board->state.joined = true;
    board->state.name = "ann online";
    OpenBoard();
    EXPECT_FALSE(Up("JoinPrompt"));
    ASSERT_EQ(board->reads, std::vector<BoardSpan>{BoardSpan::All});
    EXPECT_EQ(TextOf("LeaderboardOverlay/Card/Content/Status"), "Loading\xe2\x80\xa6");

    ASSERT_TRUE(board->AnswerRead(Page(BoardSpan::All, 100, 58311, 1204)));
    Frames(1);
    const std::string content = "LeaderboardOverlay/Card/Content/";
    EXPECT_EQ(TextOf(content + "Status"), "58,311 players");
    EXPECT_EQ(TextOf(content + "Row0/Rank"), "#1");
    EXPECT_EQ(TextOf(content + "Row0/Name"), "player 0");
    EXPECT_EQ(TextOf(content + "Row0/Best"), "10,000");
    EXPECT_EQ(TextOf(content + "Row9/Rank"), "#10");
    EXPECT_EQ(At(content + "Row10"), nullptr);
    EXPECT_EQ(TextOf(content + "MyPlace"), "#1,204 of 58,311");
    EXPECT_EQ(TextOf(content + "Around0/Rank"), "#1,202");
    EXPECT_EQ(TextOf(content + "MyRow/Rank"), "#1,204");
    EXPECT_EQ(TextOf(content + "MyRow/Name"), "ann online");
    EXPECT_EQ(TextOf(content + "Around3/Name"), "near 1205");
    EXPECT_EQ(TextOf("LeaderboardOverlay/Card/Pager/Page"),
              "1\xe2\x80\x93"
              "10 of 100");

    Tap("LeaderboardOverlay/Card/Pager/Next");
    EXPECT_EQ(TextOf(content + "Row0/Rank"), "#11");
    EXPECT_EQ(TextOf("LeaderboardOverlay/Card/Pager/Page"),
              "11\xe2\x80\x93"
              "20 of 100");
    Tap("LeaderboardOverlay/Card/Pager/Previous");
    EXPECT_EQ(TextOf(content + "Row0/Rank"), "#1");

    // Another tab asks again; an answer for a tab left meanwhile is dropped.
    Tap("LeaderboardOverlay/Card/Tabs/Day");
    Tap("LeaderboardOverlay/Card/Tabs/Week");
    EXPECT_EQ(board->reads, (std::vector<BoardSpan>{BoardSpan::All, BoardSpan::Day, BoardSpan::Week}));
    EXPECT_EQ(TextOf(content + "Status"), "Loading\xe2\x80\xa6");
    ASSERT_TRUE(board->AnswerRead(Page(BoardSpan::Day, 100, 900, 0)));
    Frames(1);
    EXPECT_EQ(TextOf(content + "Status"), "Loading\xe2\x80\xa6");
    ASSERT_TRUE(board->AnswerRead(Page(BoardSpan::Week, 3, 3, 2)));
    Frames(1);
    EXPECT_EQ(TextOf(content + "Status"), "3 players");
    EXPECT_EQ(TextOf(content + "Row0/Name"), "player 0");
    EXPECT_EQ(TextOf(content + "MyRow/Rank"), "#2");
    EXPECT_EQ(TextOf(content + "MyPlace"), "#2 of 3");
    EXPECT_FALSE(Up("LeaderboardOverlay/Card/Pager"));  // one page
    auto tabColor = [&](const char* tab) {
        return At(std::string("LeaderboardOverlay/Card/Tabs/") + tab)->GetComponent<Image>()->color;
    };
    EXPECT_EQ(tabColor("Week"), Palette::accent);
    EXPECT_NE(tabColor("All"), Palette::accent);

    // No score of the player's on a board: said so.
    Tap("LeaderboardOverlay/Card/Tabs/Day");
    ASSERT_TRUE(board->AnswerRead(Page(BoardSpan::Day, 4, 4, 0)));
    Frames(1);
    EXPECT_EQ(TextOf(content + "MyPlace"), "No score of yours on this board yet");
    EXPECT_EQ(At(content + "MyRow"), nullptr);

    // The keys reach every tab and Close; Close closes.
    std::vector<std::string> reach = Reachable();
    for (const char* name : {"Day", "Week", "All", "Close"})
        EXPECT_NE(std::find(reach.begin(), reach.end(), name), reach.end()) << name;
    Tap("LeaderboardOverlay/Card/Close");
    Frames(1);
    EXPECT_FALSE(Up("LeaderboardOverlay"));
    // An answer after the board closed changes nothing.
    EXPECT_EQ(board->ReadsWaiting(), 0u);
}

TEST_F(OnlineBoardScreenTest, UnreachableSaysSoOverThisDevicesBoard) {
    BootOnline();
    board->state.joined = true;
    Settle();  // signed in to this device's board
    bool kept = false;
    local().ReportScore(120, "tessaline_best_score", [&](bool ok) { kept = ok; });
    Settle();
    ASSERT_TRUE(kept);
    OpenBoard();
    board->state.reachable = false;
    ASSERT_TRUE(board->AnswerRead(std::nullopt));
    Frames(1);
    const std::string content = "LeaderboardOverlay/Card/Content/";
    EXPECT_EQ(TextOf(content + "Status"), "Can't reach the online board. This device's scores:");
    EXPECT_EQ(TextOf(content + "MyRow/Rank"), "#1");
    EXPECT_EQ(TextOf(content + "MyRow/Name"), "ann");
    EXPECT_EQ(TextOf(content + "MyRow/Best"), "120");
    EXPECT_FALSE(Up("LeaderboardOverlay/Card/Pager"));
    // The tabs ask again: the service may be back.
    Tap("LeaderboardOverlay/Card/Tabs/Day");
    ASSERT_TRUE(board->AnswerRead(Page(BoardSpan::Day, 2, 2, 1)));
    Frames(1);
    EXPECT_EQ(TextOf(content + "Status"), "2 players");
}

TEST_F(OnlineBoardScreenTest, TypedTextIsRecordedAndReplaysIntoTheField) {
    BootOnline();
    TempDir io;
    const std::string rec = io.path + "/rec";
    std::string keys;
    for (int i = 0; i < 14; ++i) keys += "key backspace\n";
    {
        Recorder recorder(engine(), rec, 3);
        Script("frames 1\ntap HomePanel/Leaderboard\nframes 1\n" + keys + "frames 1\n" +
               "type \"Zo\\u00eb \"\nframes 1\nkey s\ntype s\nframes 1\ntype \"\\t1\\n\"\nframes 1\n");
    }
    const std::string typed = "Zo\xc3\xab s1";
    ASSERT_EQ(field().text(), typed);
    const std::string recording = driver::ReadAll(rec);
    // The spaces at the ends and the line break survive the line.
    EXPECT_NE(recording.find("\ntype \"Zo\xc3\xab \"\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\ntype \"\\t1\\n\"\n"), std::string::npos) << recording;

    session.reset();
    std::filesystem::remove_all(dir.path);
    std::filesystem::create_directories(dir.path);
    BootOnline();
    Script(recording);
    ASSERT_TRUE(Up("JoinPrompt"));
    EXPECT_EQ(field().text(), typed);
}

}  // namespace
