// The screens and the flows between them, pressed through the engine as a player would.
#include <cmath>
#include <functional>

#include "platform/storage/Log.h"
#include "tests/ui/ScreensTest.h"

namespace {
const Names kHome{"HomePanel"};
const Names kGamePlay{"GamePlayPanel"};
const Names kGameOver{"GameOverPanel"};

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void CollectButtons(SceneObject& o, std::vector<SceneObject*>& out) {
    if (o.GetComponent<Button>()) out.push_back(&o);
    for (auto& ch : o.children()) CollectButtons(*ch, out);
}
}  // namespace

TEST_F(ScreensTest, SceneStartsOnTheHomePanelAlone) {
    Fresh({{"Tutorial", 1}, {"HighScore", 120}});
    EXPECT_EQ(Panels(), kHome);
    EXPECT_FALSE(CurtainUp());
    EXPECT_FALSE(ui().updatePanel->activeSelf());
    ASSERT_EQ(ui().allPanels.size(), 6u);
    EXPECT_EQ(ui().GetPanel(DisplayPanel::GameOverPanel)->name, "GameOverPanel");
    EXPECT_EQ(ui().gameObject().name, "DeleteCanvas");
    EXPECT_FALSE(engine().input.multiTouchEnabled);
    // The best score is on both labels from the first frame; no game has been built.
    EXPECT_EQ(Text(ui().homeHighScoreText), "120");
    EXPECT_EQ(Text(ui().gameOverHighScoreText), "120");
    EXPECT_TRUE(gp().blockQList.empty());
    // The settings menu waits folded, its buttons in the order they unfold.
    Names menu;
    for (SceneObject* b : ui().settingButtons) {
        menu.push_back(b->name);
        EXPECT_FALSE(b->ActiveInHierarchy()) << b->name;
        ASSERT_GT(b->childCount(), 0u) << b->name;
        EXPECT_NE(b->GetChild(0)->GetComponent<Image>(), nullptr) << b->name << ": its switch picture";
    }
    EXPECT_EQ(menu, (Names{"Music", "Sound", "Vibrate"}));
}

// Every panel's buttons lie on the screen and none covers another, on a phone and in a
// landscape desktop window alike.
TEST(ScreensLayout, ButtonsAreOnScreenAndApart) {
    const Vec2 screens[] = {{1080, 1920}, {1080, 2400}, {1280, 720}};
    for (Vec2 size : screens) {
        TempDir dir;
        HeadlessBackend backend(size);
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 1;
        Session session(&backend, o);
        UIManager* ui = UIManager::I();
        ASSERT_NE(ui, nullptr);
        std::vector<SceneObject*> panels = ui->allPanels;
        panels.push_back(ui->updatePanel);
        for (SceneObject* b : ui->settingButtons) b->SetActive(true);
        for (SceneObject* panel : panels) {
            std::vector<SceneObject*> buttons;
            CollectButtons(*panel, buttons);
            std::vector<UiRect> rects;
            for (SceneObject* b : buttons) {
                UiRect r;
                ASSERT_TRUE(UiRectOf(*b, size, r));
                auto* canvas = b->GetComponentInParent<Canvas>();
                Vec2 lo = CanvasToPixel(*canvas, {r.x, r.y + r.h}, size),
                     hi = CanvasToPixel(*canvas, {r.x + r.w, r.y}, size);
                EXPECT_TRUE(lo.x >= 0 && lo.y >= 0 && hi.x <= size.x && hi.y <= size.y)
                    << panel->name << "/" << b->name << " off a " << size.x << "x" << size.y << " screen";
                for (size_t i = 0; i < rects.size(); ++i)
                    EXPECT_FALSE(Overlap(rects[i], r)) << panel->name << ": " << buttons[i]->name << " and " << b->name;
                rects.push_back(r);
            }
            EXPECT_FALSE(buttons.empty() && panel->name != "UnusedPanel") << panel->name << " has no button";
        }
    }
}

TEST_F(ScreensTest, PlayFadesIntoANewGame) {
    Fresh();
    ui().Score(37);  // left from an earlier game, and now the best score
    gp().isGameOver = true;
    Tap("HomePanel/Play");
    EXPECT_TRUE(CurtainUp());
    EXPECT_FALSE(gp().isGameOver);
    // A second press while the curtain is up lands on the curtain, not on the button below it.
    TapCovered("HomePanel/Play");
    Seconds(0.85f);
    EXPECT_EQ(Panels(), kHome);
    EXPECT_FALSE(engine().log.Contains("FadeInComplete"));
    EXPECT_GT(CurtainAlpha(), 0.9f);
    Seconds(0.2f);
    EXPECT_EQ(Panels(), kGamePlay);
    EXPECT_EQ(ui().Score(), 0);
    EXPECT_EQ(Text(ui().gamePlayScoreText), "0");
    EXPECT_EQ(Text(ui().gameOverScoreText), "0");
    EXPECT_EQ(Text(ui().homeHighScoreText), "37");
    EXPECT_TRUE(gp().BoardStatus());
    EXPECT_EQ(gp().blockQList.size(), 3u);
    EXPECT_EQ(LogCount("FadeInComplete"), 1);
    EXPECT_EQ(LogCount("FadeOut is called"), 1);
    auto& log = engine().log.entries();
    auto at = [&](const char* line) {
        return std::find_if(log.begin(), log.end(), [&](auto& e) { return e.text == line; });
    };
    EXPECT_LT(at("FadeInComplete"), at("FadeOut is called"));
    EXPECT_TRUE(CurtainUp());
    Seconds(0.85f);
    EXPECT_TRUE(CurtainUp());
    Seconds(0.2f);
    EXPECT_FALSE(CurtainUp());
    EXPECT_NEAR(CurtainAlpha(), 0, 1e-4);
    EXPECT_EQ(LogCount("FadeInComplete"), 1);
}

TEST_F(ScreensTest, HomeDuringPlayGoesHomeAndHidesTheBoard) {
    Fresh();
    StartGame();
    Tap("GamePlayPanel/Home");
    EXPECT_TRUE(CurtainUp());
    Seconds(0.85f);
    EXPECT_EQ(Panels(), kGamePlay);
    EXPECT_TRUE(gp().BoardStatus());
    Seconds(0.2f);
    EXPECT_EQ(Panels(), kHome);
    EXPECT_FALSE(gp().BoardStatus());
    EXPECT_FALSE(gp().isGameOver);
    Seconds(1);
    EXPECT_FALSE(CurtainUp());
    EXPECT_EQ(LogCount("FadeOut is called"), 2);
}

// Between the end of a game and the game-over panel, the game-play panel's presses do nothing
// at all, the back key included.
TEST_F(ScreensTest, GamePlayPressesAreIgnoredOnceTheGameHasEnded) {
    struct Case {
        const char* what;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"home button", [this] { Tap("GamePlayPanel/Home"); }},
        {"restart button", [this] { Tap("GamePlayPanel/Restart"); }},
        {"back key", [this] { BackKey(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        StartGame();
        EndGame();
        ASSERT_TRUE(gp().isGameOver);
        int fades = LogCount("FadeOut is called");
        size_t buzzes = felt.size();
        c.press();
        Seconds(1.2f);
        EXPECT_FALSE(CurtainUp());
        EXPECT_EQ(Panels(), kGamePlay);
        EXPECT_TRUE(gp().isGameOver);
        EXPECT_TRUE(gp().BoardStatus());
        EXPECT_EQ(gp().gamePlayBoard[3][3], 1) << "the ended game's board stays as it was";
        EXPECT_EQ(LogCount("FadeOut is called"), fades);
        EXPECT_EQ(felt.size(), buzzes) << "no click, no buzz";
        EXPECT_FALSE(engine().device.quitRequested);
    }
}

TEST_F(ScreensTest, RestartDuringPlayStartsAnEmptyGame) {
    Fresh();
    StartGame();
    gp().gamePlayBoard[2][3] = 1;
    ui().Score(40);
    Tap("GamePlayPanel/Restart");
    EXPECT_TRUE(CurtainUp());
    Seconds(0.85f);
    EXPECT_TRUE(gp().BoardStatus());
    // Hidden under the nearly full curtain, then built again empty once it covers the screen.
    Seconds(0.1f);
    EXPECT_FALSE(gp().BoardStatus());
    EXPECT_EQ(Panels(), kGamePlay);
    Seconds(0.1f);
    EXPECT_TRUE(gp().BoardStatus());
    EXPECT_EQ(gp().gamePlayBoard[2][3], 0);
    EXPECT_EQ(ui().Score(), 0);
    EXPECT_EQ(Panels(), kGamePlay);
    EXPECT_EQ(gp().blockQList.size(), 3u);
    EXPECT_EQ(Text(ui().homeHighScoreText), "40") << "the best score reached stays";
    Seconds(1);
    EXPECT_FALSE(CurtainUp());
}

TEST_F(ScreensTest, RestartOnTheGameOverPanelStartsANewGame) {
    Fresh();
    StartGame();
    EndGame();
    Seconds(4.2f);
    ASSERT_EQ(Panels(), kGameOver);
    ASSERT_TRUE(gp().isGameOver);
    Tap("GameOverPanel/Restart");
    EXPECT_TRUE(CurtainUp());
    Seconds(1.05f);
    EXPECT_EQ(Panels(), kGamePlay);
    EXPECT_FALSE(gp().isGameOver);
    EXPECT_EQ(ui().Score(), 0);
    EXPECT_EQ(gp().gamePlayBoard[0][0], 0);
    EXPECT_TRUE(gp().BoardStatus());
    Seconds(1);
    EXPECT_FALSE(CurtainUp());
}

TEST_F(ScreensTest, HomeOnTheGameOverPanelGoesHome) {
    Fresh();
    StartGame();
    EndGame();
    Seconds(4.2f);
    ASSERT_EQ(Panels(), kGameOver);
    Tap("GameOverPanel/Home");
    Seconds(1.05f);
    EXPECT_EQ(Panels(), kHome);
    EXPECT_FALSE(gp().isGameOver);
    EXPECT_FALSE(gp().BoardStatus());
}

// The theme content slides in and out at an even pace over a quarter second; the home panel
// stays on below it; the back key closes it, and a second one quits from home.
TEST_F(ScreensTest, ThemePanelSlidesOverHomeAndBackKeyClosesItThenQuits) {
    Fresh();
    auto* content = ui().GetPanel(DisplayPanel::ThemePanel)->GetChild(0)->GetComponent<RectTransform>();
    ASSERT_EQ(content->gameObject().name, "Content");
    ASSERT_NE(At("ThemePanel/Content/Back"), nullptr);
    auto slide = [&](float from, float to) {
        // Samples at even steps: a linear slide moves the same distance each step.
        std::vector<float> x;
        for (int i = 0; i < 3; ++i) {
            x.push_back(content->anchoredPosition.x);
            Seconds(0.05f);
        }
        EXPECT_NEAR(x[1] - x[0], x[2] - x[1], 1.0f);
        EXPECT_NEAR(x[1] - x[0], (to - from) * 0.05f / 0.25f, 1.0f);
        Seconds(0.15f);
        EXPECT_EQ(content->anchoredPosition.x, to);
    };
    Tap("HomePanel/Theme");
    EXPECT_EQ(Panels(), (Names{"HomePanel", "ThemePanel"}));
    slide(1700, 0);
    EXPECT_EQ(content->anchoredPosition.y, 0);
    BackKey();
    EXPECT_EQ(Panels(), (Names{"HomePanel", "ThemePanel"}));
    slide(0, 1700);
    EXPECT_EQ(Panels(), kHome);
    EXPECT_FALSE(engine().device.quitRequested);
    // The panel's own back button does the same.
    Tap("HomePanel/Theme");
    Seconds(0.3f);
    Tap("ThemePanel/Back");
    Seconds(0.3f);
    EXPECT_EQ(Panels(), kHome);
    EXPECT_FALSE(engine().device.quitRequested);
    BackKey();
    EXPECT_TRUE(engine().device.quitRequested);
}

// Themes pressed again while the panel is still sliding away: it comes back and stays, the
// slide away neither ends the new one nor switches the panel off.
TEST_F(ScreensTest, ThemesPressedWhileThePanelSlidesAwayOpensItAgain) {
    Fresh();
    auto* content = ui().GetPanel(DisplayPanel::ThemePanel)->GetChild(0)->GetComponent<RectTransform>();
    Tap("HomePanel/Theme");
    Seconds(0.3f);
    Tap("ThemePanel/Back");
    Seconds(0.15f);
    ASSERT_GT(content->anchoredPosition.x, 1000) << "the content has moved off the Themes button";
    Tap("HomePanel/Theme");
    Seconds(0.5f);
    EXPECT_EQ(Panels(), (Names{"HomePanel", "ThemePanel"}));
    EXPECT_EQ(content->anchoredPosition.x, 0);
    // And the back key twice in a row still closes it.
    BackKey();
    Seconds(0.1f);
    BackKey();
    Seconds(0.3f);
    EXPECT_EQ(Panels(), kHome);
}

// The back key hands each screen to that screen's own way out; the topmost panel is asked first.
TEST_F(ScreensTest, BackKeyInEachScreen) {
    struct Case {
        const char* screen;
        int tutorial;
        std::function<void()> reach;
        Names after;  // 1.1 s after the key
        bool quits;
    };
    const Case cases[] = {
        {"home", 1, [] {}, kHome, true},
        {"theme over home", 1,
         [this] {
             Tap("HomePanel/Theme");
             Seconds(0.3f);
         },
         kHome, false},
        {"game-play", 1, [this] { StartGame(); }, kHome, false},
        {"game-play, game ended", 1,
         [this] {
             StartGame();
             EndGame();
         },
         kGamePlay, false},
        {"game-over", 1,
         [this] {
             StartGame();
             EndGame();
             Seconds(4.2f);
         },
         kHome, false},
        {"tutorial complete over game-play", 0,
         [this] {
             StartGame();
             ui().PanelAnim(DisplayPanel::TutorialCompletePanel);
             Seconds(0.6f);
         },
         kGamePlay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Fresh({{"Tutorial", c.tutorial}});
        c.reach();
        BackKey();
        Seconds(1.1f);
        EXPECT_EQ(Panels(), c.after);
        EXPECT_EQ(engine().device.quitRequested, c.quits);
    }
}

// From the tutorial into the real game: the panel's button and the back key alike.
TEST_F(ScreensTest, TutorialCompleteLeadsIntoTheRealGame) {
    struct Case {
        const char* how;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"continue button", [this] { Tap("TutorialCompletePanel/Continue"); }},
        {"back key", [this] { BackKey(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fresh({{"Tutorial", 0}});
        StartGame();
        ASSERT_TRUE(Showing("GamePlayPanel/Tutorial"));
        ASSERT_FALSE(Showing("GamePlayPanel/RealGame"));
        EXPECT_EQ(gp().tutorialMessageText, At("GamePlayPanel/Tutorial")->GetChild(0)->GetComponent<Label>());
        auto* rect = ui().GetPanel(DisplayPanel::TutorialCompletePanel)->GetComponent<RectTransform>();
        ui().PanelAnim(DisplayPanel::TutorialCompletePanel);
        EXPECT_EQ(rect->anchoredPosition.x, 1700);
        EXPECT_EQ(Panels(), (Names{"GamePlayPanel", "TutorialCompletePanel"}));
        Seconds(0.25f);
        EXPECT_NEAR(rect->anchoredPosition.x, 850, 1700 / 30.f + 1) << "half way at half time";
        Seconds(0.3f);
        EXPECT_EQ(rect->anchoredPosition.x, 0);
        c.press();
        EXPECT_TRUE(CurtainUp());
        Seconds(1.05f);
        EXPECT_EQ(Panels(), kGamePlay);
        EXPECT_TRUE(Showing("GamePlayPanel/RealGame"));
        EXPECT_FALSE(Showing("GamePlayPanel/Tutorial"));
        Seconds(1);
        EXPECT_FALSE(CurtainUp());
    }
}

// Presses that go ahead give one click and one 20 ms buzz; the sound side gives them.
TEST_F(ScreensTest, EveryPressThatGoesAheadBuzzesOnce) {
    Fresh();
    struct Case {
        const char* button;
        std::function<void()> reach;
        // The theme panel's first opening presses the current theme's button once more, with
        // its own click and buzz.
        std::vector<int> felt = {20};
    };
    const Case cases[] = {
        {"HomePanel/Play", [] {}},
        {"HomePanel/Theme", [] {}, {20, 20}},
        {"ThemePanel/Back",
         [this] {
             Tap("HomePanel/Theme");
             Seconds(0.3f);
         }},
        {"GamePlayPanel/Home", [this] { StartGame(); }},
        {"GamePlayPanel/Restart", [this] { StartGame(); }},
        {"GameOverPanel/Home",
         [this] {
             StartGame();
             EndGame();
             Seconds(4.2f);
         }},
        {"GameOverPanel/Restart",
         [this] {
             StartGame();
             EndGame();
             Seconds(4.2f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Fresh();
        c.reach();
        felt.clear();
        Tap(c.button);
        EXPECT_EQ(felt, c.felt);
    }
}

// A second interface (the scene loaded again) takes over, and the first goes with its canvas.
TEST_F(ScreensTest, ANewerInterfaceReplacesTheOlderOne) {
    Fresh();
    SceneObject* older = &ui().gameObject();
    SceneObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* newer = canvas->AddComponent<UIManager>();
    EXPECT_EQ(UIManager::I(), newer);
    EXPECT_EQ(canvas->name, "DeleteCanvas");
    EXPECT_TRUE(older->IsDestroyed());
    EXPECT_FALSE(canvas->IsDestroyed());
    Frames(1);
    EXPECT_EQ(UIManager::I(), newer);
    EXPECT_EQ(engine().Find("HomePanel"), nullptr);
    EXPECT_EQ(engine().Find("DeleteCanvas"), canvas);
}
