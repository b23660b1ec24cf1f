// The colour themes: the stored choice, the theme panel's buttons and what a theme recolours.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/BlockSeter.h"
#include "persistence/SaveData.h"
#include "platform/engine/Camera.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "ui/ThemeButton.h"
#include "ui/ThemeManager.h"
#include "ui/UIManager.h"

namespace {

// Boots the game's scene in a fixture and checks how a chosen colour theme is stored, applied and
// shown. A choice goes in by a tap on a card, by OnClick() or by SetTheme(); the outcome is read
// back from the preferences, the camera, the board materials, the fade colours and the panels.
// Boot() comes first, and a frame must run before the start-up theme is in place. ExpectLabels()
// needs the panel opened by OpenThemePanel(), since it checks visibility. Colours are compared as
// the text Hex() makes of them, so failures print readable values and differences lost in rounding
// do not count.
std::string Hex(Color c) {
    char buf[32];
    // Adding half before the cut to int rounds to the nearest step: a channel of 0.5 gives 127.5 +
    // 0.5 = 128 and prints as 80. Alpha keeps two decimals, so an opaque colour ends in /1.00 and
    // a fully transparent one in /0.00.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x/%.2f", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                  int(c.b * 255 + 0.5f), c.a);
    return buf;
}

// Every image reference of the manager, for tests that fill or clear them all.
std::vector<Image**> ImageRefs(ThemeManager& m) {
    // The addresses of the manager's own fields are returned, not the images, so a caller can put
    // another pointer into a field or null it. The title outline and the theme title have other
    // types and are handled apart by both callers. The list holds only as long as the manager
    // does.
    return {&m.homePanelImage,          &m.playButtonImage,
            &m.themeButtonImage,        &m.settingButtonImage,
            &m.leaderBoardButtonImage,  &m.rateButtonImage,
            &m.shareButtonImage,        &m.musicButtonImage,
            &m.soundButtonImage,        &m.vaibrationButtonImage,
            &m.gameNameStrokImage,      &m.gameNameStrokImage2,
            &m.homeButtonImage,         &m.restartButtonImage,
            &m.gameOverPanelImage,      &m.gameOverRestartButtonImage,
            &m.gameOverHomeButtonImage, &m.gameOverleaderBoardButtonImage,
            &m.gameOverrateButtonImage, &m.gameOvershareButtonImage,
            &m.gameOverTileStrokImage,  &m.gameOverTileStrokImage2,
            &m.loadignPanelImage,       &m.backButtonIcon,
            &m.updateButtonImage,       &m.okayButtonImage};
}

// Short ways to the manager, its themes and its cards, and the two checks shared by the tests.
// ExpectApplied() looks at the game outside the theme panel and works with the panel open or
// closed; ExpectLabels() looks at the cards and needs it open.
class ThemeTest : public GameTest {
protected:
    // Looked up on each call instead of being kept, so a test that boots a second time reaches the
    // manager of the new run.
    ThemeManager& tm() { return *ThemeManager::I(); }
    const Theme& T(size_t n) { return *tm().theme.at(n); }
    // Found by object name, "Theme2" for card 2. The first test ties these names to the entries of
    // themeButtons, which lets the others use a card number, a button index and a theme index as
    // the same thing.
    SceneObject* Card(int n) { return engine().Find("Theme" + std::to_string(n)); }
    Label& Status(int n) { return *Card(n)->FindDescendant("Status")->GetComponent<Label>(); }

    // The home screen with the theme panel over it, as the theme button leaves it.
    void OpenThemePanel() {
        // Each listed panel is set one way or the other, so whatever was open before is closed and
        // the outcome does not depend on the earlier state.
        for (SceneObject* p : UIManager::I()->allPanels)
            p->SetActive(p == engine().Find("HomePanel") || p == engine().Find("ThemePanel"));
        // The frame lets the newly shown buttons start: the first-run test finds no
        // ThemeButtonStart line in the log before this helper and expects one after it.
        Frames(1);
    }
    void CloseThemePanel() {
        engine().Find("ThemePanel")->SetActive(false);
        Frames(1);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so a tap that misses
    // is reported here and the checks after it still run.
    void Tap(SceneObject& obj) { ASSERT_TRUE(driver::Tap(engine(), &obj, obj.name)); }
    // Every sign of theme n in the scene outside the theme panel.
    void ExpectApplied(size_t n) {
        SCOPED_TRACE("theme " + std::to_string(n));
        // The fallback of -1 is no theme's number, so a choice that was never stored fails even
        // for theme 0, which a fallback of 0 would hide.
        EXPECT_EQ(engine().prefs.GetInt("CurentTheme", -1), int(n));
        EXPECT_EQ(Hex(engine().mainCamera->backgroundColor), Hex(T(n).backGroundColor));
        EXPECT_EQ(Hex(gp().boardTileColor[0]->color), Hex(T(n).boardTileColor[0]));
        EXPECT_EQ(Hex(gp().boardTileColor[1]->color), Hex(T(n).boardTileColor[1]));
        EXPECT_EQ(gp().blockPrefab, T(n).blockPrefab);
        EXPECT_EQ(Hex(UIManager::I()->fadeIn), Hex(T(n).backGroundColor));
        // The fade ends in the same background colour with alpha 0, so only the opacity differs
        // between the two ends.
        EXPECT_EQ(Hex(UIManager::I()->fadeOut), Hex(T(n).backGroundColor.WithAlpha(0)));
    }
    // The labels of the open panel after theme `selected` was chosen.
    void ExpectLabels(int selected) {
        // All the labels take the background of the chosen theme, not of the theme on their own
        // card: after selecting 2, card 0 reads "Select" in theme 2's background.
        Color c = T(size_t(selected)).backGroundColor;
        for (int n = 0; n < int(tm().themeButtons.size()); ++n) {
            SCOPED_TRACE("button " + std::to_string(n) + " after selecting " + std::to_string(selected));
            EXPECT_TRUE(Status(n).gameObject().ActiveInHierarchy());
            EXPECT_EQ(Status(n).text, n == selected ? "Selected" : "Select");
            EXPECT_EQ(Hex(Status(n).color), Hex(c));
            // The chosen card is framed too, and only that one.
            SceneObject* frame = Card(n)->FindDescendant("Frame");
            // Stops before the null pointer would be used on the next line; the buttons after this
            // one then go unchecked.
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->ActiveInHierarchy(), n == selected);
        }
    }
};

TEST_F(ThemeTest, TheSceneHasFourThemesAndAButtonForEach) {
    Boot();
    // The tests below name themes and cards up to 3 directly, so fewer than four would break them.
    // The equal sizes asserted next keep the loop from indexing past themeButtons.
    ASSERT_GE(tm().theme.size(), 4u);
    ASSERT_EQ(tm().themeButtons.size(), tm().theme.size());
    SceneObject* content = engine().Find("ThemePanel")->GetChild(0);
    for (size_t n = 0; n < tm().theme.size(); ++n) {
        ThemeButton* b = tm().themeButtons[n];
        EXPECT_EQ(b->num, int(n));
        EXPECT_EQ(b->myTheme, tm().theme[n]);
        EXPECT_EQ(&b->gameObject(), Card(int(n)));
        EXPECT_EQ(b->gameObject().parent(), content);
        EXPECT_EQ(b->gameObject().GetChild(0)->childCount(), 4u);  // the preview's corners
        EXPECT_EQ(b->statusText, &Status(int(n)));
    }
}

TEST_F(ThemeTest, FirstRunAppliesThemeZeroAndItsButtonReadsSelected) {
    Boot();
    // Booting alone stores nothing. The choice appears with the first frame, where
    // ExpectApplied(0) requires a stored 0.
    EXPECT_FALSE(engine().prefs.HasKey("CurentTheme"));
    Frames(1);
    ExpectApplied(0);
    EXPECT_EQ(engine().log.Count("ThemeButtonStart is Call Num:0"), 0);  // the panel has not been shown

    OpenThemePanel();
    ExpectLabels(0);
    EXPECT_EQ(engine().log.Count("ThemeButtonStart is Call Num:0"), 1);
    // The preview shows the theme's tiles and background.
    for (size_t n = 0; n < tm().theme.size(); ++n) {
        ThemeButton* b = tm().themeButtons[n];
        SceneObject* preview = b->gameObject().GetChild(0);
        // The children run clockwise from the lower left: 0 left-down, 1 left-top, 2 right-top, 3
        // right-down. Reordering them in the scene would put a button's references on the wrong
        // corners.
        EXPECT_EQ(b->leftDownImage, preview->GetChild(0)->GetComponent<Image>());
        EXPECT_EQ(b->leftTopImage, preview->GetChild(1)->GetComponent<Image>());
        EXPECT_EQ(b->rightTopImage, preview->GetChild(2)->GetComponent<Image>());
        EXPECT_EQ(b->rightDownImage, preview->GetChild(3)->GetComponent<Image>());
        EXPECT_EQ(Hex(b->leftTopImage->color), Hex(T(n).boardTileColor[1]));
        EXPECT_EQ(Hex(b->rightTopImage->color), Hex(T(n).boardTileColor[0]));
        EXPECT_EQ(Hex(b->rightDownImage->color), Hex(T(n).backGroundColor));
    }
}

TEST_F(ThemeTest, PressingThemesOnTheOpenPanelRelabelsEveryButton) {
    Boot();
    Frames(1);
    OpenThemePanel();
    // With four themes the presses are 2, 1, 1, 3, 0. The second 1 presses the theme already
    // applied, which must change nothing, and the closing 0 is the state the reopened panel is
    // checked against.
    int last = int(tm().theme.size()) - 1;
    // Each row: the button pressed; the labels then follow the theme chosen.
    for (int pressed : {2, 1, 1, last, 0}) {
        Tap(*Card(pressed));
        ExpectLabels(pressed);
        ExpectApplied(size_t(pressed));
    }
    // Closed, the labels keep their state; open again, a press brings them all up to date.
    CloseThemePanel();
    OpenThemePanel();
    ExpectLabels(0);
    Tap(*Card(3));
    ExpectLabels(3);
}

TEST_F(ThemeTest, OnlyTheButtonsOfTheOpenPanelFollowASelection) {
    Boot();
    Frames(1);
    OpenThemePanel();
    CloseThemePanel();
    // A selection made while the panel is closed (as the start-up one is) reaches no label.
    tm().themeButtons[2]->OnClick();
    // Two cards read "Selected" at once: the pressed button marks itself, while button 0 was not
    // told and keeps its old text. The theme itself is applied all the same, as the last check
    // shows.
    EXPECT_EQ(Status(2).text, "Selected");
    EXPECT_EQ(Status(0).text, "Selected");
    ExpectApplied(2);
}

TEST_F(ThemeTest, ChangeColorReadsSelectInTheGivenThemesBackground) {
    Boot();
    Frames(1);
    tm().themeButtons[0]->ChangeColor(T(3));
    EXPECT_EQ(Status(0).text, "Select");
    // The panel is closed here, so ActiveInHierarchy() would be false whatever the frame's state;
    // activeSelf() asks for the frame's own switch.
    EXPECT_FALSE(Card(0)->FindDescendant("Frame")->activeSelf()) << "the frame goes with \"Selected\"";
    tm().themeButtons[1]->ChangeColor(T(3));
    EXPECT_EQ(Status(1).text, "Select");
    EXPECT_EQ(Hex(Status(1).color), Hex(T(3).backGroundColor));
    EXPECT_EQ(engine().prefs.GetInt("CurentTheme", -1), 0);  // a look only: nothing is applied
}

// The colour-blind-safe theme says so on its card, between its name and its status.
TEST_F(ThemeTest, TheColourBlindSafeThemeSaysSoUnderItsName) {
    Boot();
    Frames(1);
    int notes = 0;
    for (int n = 0; n < int(tm().theme.size()); ++n) {
        SCOPED_TRACE(T(size_t(n)).name);
        SceneObject* note = Card(n)->FindDescendant("Note");
        const bool colourBlindSafe = T(size_t(n)).name == "Clear Sight";
        EXPECT_EQ(T(size_t(n)).note.empty(), !colourBlindSafe);
        // A theme without a note must have no Note object at all, not merely an empty one. Being
        // an ASSERT, it also covers the use of the pointer further down.
        ASSERT_EQ(note != nullptr, colourBlindSafe);
        if (!note) continue;
        ++notes;
        EXPECT_EQ(note->GetComponent<Label>()->text, T(size_t(n)).note);
        // The first letter is left off so that the word matches with a capital or a small c.
        EXPECT_NE(T(size_t(n)).note.find("olour-blind"), std::string::npos) << T(size_t(n)).note;
        // Rectangles are measured on a 1080 by 1920 canvas with y growing upwards from the lower
        // edge, so y + h is the top. Half a unit of slack absorbs rounding: with the name's lower
        // edge at 300, the note's top may reach 300.5.
        UiRect noteRect, nameRect, statusRect;
        ASSERT_TRUE(UiRectOf(*note, {1080, 1920}, noteRect));
        ASSERT_TRUE(UiRectOf(*Card(n)->FindDescendant("Name"), {1080, 1920}, nameRect));
        ASSERT_TRUE(UiRectOf(Status(n).gameObject(), {1080, 1920}, statusRect));
        EXPECT_LE(noteRect.y + noteRect.h, nameRect.y + 0.5f) << "under the name";
        EXPECT_GE(noteRect.y, statusRect.y + statusRect.h - 0.5f) << "over the status";
    }
    // Guards against a loop that checked nothing: if the theme were renamed and its note dropped,
    // every pass above would succeed.
    EXPECT_EQ(notes, 1);
}

TEST_F(ThemeTest, ARestartComesBackWithTheChosenTheme) {
    Boot();
    Frames(1);
    OpenThemePanel();
    Tap(*Card(2));
    ExpectApplied(2);

    Boot();  // a new run on the same data
    std::vector<Color> firstDrawn;
    // Set after the second Boot() and before its first frame, so the first colour recorded is the
    // first one drawn in the new run. Later renders leave the entry alone.
    backend.onRender = [&](Engine& e) {
        if (firstDrawn.empty()) firstDrawn.push_back(e.mainCamera->backgroundColor);
    };
    Frames(1);
    // The callback refers to the local vector, so it is removed before that vector can go out of
    // scope.
    backend.onRender = nullptr;
    ASSERT_EQ(firstDrawn.size(), 1u);
    EXPECT_EQ(Hex(firstDrawn[0]), Hex(T(2).backGroundColor));  // no frame shows another theme
    ExpectApplied(2);
    OpenThemePanel();
    ExpectLabels(2);
    EXPECT_EQ(engine().log.Count("ThemeButtonStart is Call Num:2"), 1);
}

TEST_F(ThemeTest, AStoredThemeOutsideTheTableAppliesThemeZero) {
    // One number far past the table, one negative and the first one past its end. Each row boots
    // afresh with that number stored.
    for (int stored : {99, -3, 4}) {
        SCOPED_TRACE("stored " + std::to_string(stored));
        Boot({{"Tutorial", 1}, {"CurentTheme", stored}});
        ASSERT_EQ(tm().theme.size(), 4u) << "the last row is the first number past the table";
        Frames(1);
        // This also requires the preference to read 0 now, so the bad number has been replaced in
        // the store and not just ignored.
        ExpectApplied(0);
        int errors = 0;
        for (auto& l : engine().log.entries())
            if (l.level == Log::Level::Error &&
                l.text.find("CurentTheme is " + std::to_string(stored)) != std::string::npos)
                ++errors;
        EXPECT_EQ(errors, 1);
        OpenThemePanel();
        ExpectLabels(0);
    }
}

TEST_F(ThemeTest, AThemeChangeDuringAGameRecoloursTheTilesAtOnceAndTheNextQueue) {
    Boot();
    Frames(1);
    gp().CreateGameBoard();
    Frames(2);
    // Lists a piece's materials cube by cube, in child order. The pointers are compared later, not
    // the colours, so two themes with a like colour are still told apart.
    auto materialsOf = [](SceneObject* piece) {
        std::vector<MaterialPtr> m;
        for (auto& cube : piece->children()) m.push_back(cube->GetComponent<MeshRenderer>()->material);
        return m;
    };
    // Tells whether a material belongs to one of theme n's block prefabs. It relies on a built
    // cube sharing its prefab's material instead of having a copy.
    auto inTheme = [&](const MaterialPtr& m, size_t n) {
        for (auto& cube : T(n).blockPrefab)
            if (cube->GetComponent<MeshRenderer>()->material == m) return true;
        return false;
    };
    std::vector<SceneObject*> queue = gp().blockQList;
    ASSERT_EQ(queue.size(), 3u);
    std::vector<std::vector<MaterialPtr>> before;
    // Taken before the change, so the later comparison shows that the queued pieces kept the very
    // same materials.
    for (SceneObject* p : queue) before.push_back(materialsOf(p));

    OpenThemePanel();
    Frames(1);
    tm().themeButtons[1]->OnClick();
    // At once, without another frame: every tile shows the new colours.
    SceneObject* tile00 = gp().gameBoard->GetChild(0)->GetChild(0);
    // Neighbouring tiles take different entries: tile [0][0] shows colour 0 and tile [1][0] colour
    // 1.
    SceneObject* tile01 = gp().gameBoard->GetChild(1)->GetChild(0);
    EXPECT_EQ(Hex(tile00->GetComponent<MeshRenderer>()->material->color), Hex(T(1).boardTileColor[0]));
    EXPECT_EQ(Hex(tile01->GetComponent<MeshRenderer>()->material->color), Hex(T(1).boardTileColor[1]));
    for (size_t i = 0; i < queue.size(); ++i) {
        EXPECT_EQ(materialsOf(queue[i]), before[i]) << "queued piece " << i << " keeps its cubes";
        for (auto& m : before[i]) EXPECT_TRUE(inTheme(m, 0));
    }

    // The queue used up, the next one is built of the new theme's cubes.
    gp().ResetQBlock();
    gp().CreateBlockQ();
    Frames(1);
    ASSERT_EQ(gp().blockQList.size(), 3u);
    for (SceneObject* p : gp().blockQList)
        for (auto& m : materialsOf(p)) EXPECT_TRUE(inTheme(m, 1)) << m->name;
}

TEST_F(ThemeTest, TheSceneReferencesAreTheObjectsOfTheirNames) {
    Boot();
    // Searches inside one panel because names such as Home, Restart and Rate occur in several. A
    // panel, object or image that is not found gives null, so a null reference passes only where
    // the scene has no such image.
    auto in = [&](const char* panel, const char* name) -> Image* {
        SceneObject* p = engine().Find(panel);
        SceneObject* o = p ? p->FindDescendant(name) : nullptr;
        return o ? o->GetComponent<Image>() : nullptr;
    };
    const struct {
        const char* panel;
        const char* name;
        Image* ref;
    } rows[] = {
        {"HomePanel", "Play", tm().playButtonImage},
        {"HomePanel", "Theme", tm().themeButtonImage},
        {"HomePanel", "Settings", tm().settingButtonImage},
        {"HomePanel", "Leaderboard", tm().leaderBoardButtonImage},
        {"HomePanel", "Rate", tm().rateButtonImage},
        {"HomePanel", "Share", tm().shareButtonImage},
        {"HomePanel", "Music", tm().musicButtonImage},
        {"HomePanel", "Sound", tm().soundButtonImage},
        {"HomePanel", "Vibrate", tm().vaibrationButtonImage},
        {"HomePanel", "TitleStroke", tm().gameNameStrokImage},
        {"HomePanel", "TitleStroke2", tm().gameNameStrokImage2},
        {"GamePlayPanel", "Home", tm().homeButtonImage},
        {"GamePlayPanel", "Restart", tm().restartButtonImage},
        {"GameOverPanel", "Restart", tm().gameOverRestartButtonImage},
        {"GameOverPanel", "Home", tm().gameOverHomeButtonImage},
        {"GameOverPanel", "Leaderboard", tm().gameOverleaderBoardButtonImage},
        {"GameOverPanel", "Rate", tm().gameOverrateButtonImage},
        {"GameOverPanel", "Share", tm().gameOvershareButtonImage},
        {"GameOverPanel", "TitleStroke", tm().gameOverTileStrokImage},
        {"GameOverPanel", "TitleStroke2", tm().gameOverTileStrokImage2},
        {"UpdatePanel", "Update", tm().updateButtonImage},
        {"UpdatePanel", "Okay", tm().okayButtonImage},
    };
    for (auto& r : rows) EXPECT_EQ(r.ref, in(r.panel, r.name)) << r.panel << "/" << r.name;
    // The loading image sits on the panel object itself, not on a descendant, so it does not fit
    // the table above.
    SceneObject* loading = engine().Find("LoadingPanel");
    EXPECT_EQ(tm().loadignPanelImage, loading ? loading->GetComponent<Image>() : nullptr);
    EXPECT_EQ(tm().camera, engine().mainCamera);
    EXPECT_EQ(tm().boardTileColor[0], gp().boardTileColor[0]);
    EXPECT_EQ(tm().boardTileColor[1], gp().boardTileColor[1]);
    ASSERT_NE(tm().themeTitelText, nullptr);
    EXPECT_TRUE(engine().Find("ThemePanel")->FindDescendant(tm().themeTitelText->gameObject().name));
}

TEST_F(ThemeTest, SetThemeRecoloursEveryReference) {
    Boot();
    Frames(1);
    // Where the scene has no object for a reference yet, one stands in for it.
    SceneObject* canvas = engine().Find("Canvas");
    int made = 0;
    // Takes the field by reference, so the new component lands in the manager itself; the
    // component type is worked out from the field's pointer type. Inside this lambda T is that
    // type, not the fixture's T(n). A field that is already set stays as it is.
    auto fill = [&](auto*& ref) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(ref)>>;
        if (!ref) ref = engine().CreateObject("StandIn" + std::to_string(made++), canvas)->AddComponent<T>();
    };
    ThemeManager& m = tm();
    for (Image** r : ImageRefs(m)) fill(*r);
    fill(m.gameNameStrokImage2Outline);
    fill(m.themeTitelText);
    const unsigned glyph = 0xE001;
    // Set before any theme is applied here, so the check in the loop can tell whether the icon
    // outlived each change.
    m.settingButtonImage->icon = glyph;

    // Neither theme is the one applied at start-up, and the second pass must overwrite what the
    // first one left.
    for (size_t n : {size_t(3), size_t(1)}) {
        SCOPED_TRACE("theme " + std::to_string(n));
        m.SetTheme(int(n));
        const Theme& t = T(n);
        ExpectApplied(n);
        const struct {
            const char* what;
            Image* image;
            const Sprite* sprite;
        } sprites[] = {
            {"play", m.playButtonImage, &t.largeButtonSprite},
            {"theme", m.themeButtonImage, &t.semiLargeButtonSprite},
            {"settings", m.settingButtonImage, &t.mediumButtonSprite},
            {"leaderboard", m.leaderBoardButtonImage, &t.mediumButtonSprite},
            {"rate", m.rateButtonImage, &t.mediumButtonSprite},
            {"share", m.shareButtonImage, &t.mediumButtonSprite},
            {"music", m.musicButtonImage, &t.smallButtonSprite},
            {"vibration", m.vaibrationButtonImage, &t.smallButtonSprite},
            {"sound", m.soundButtonImage, &t.smallButtonSprite},
            {"home", m.homeButtonImage, &t.squareButtonSprite},
            {"restart", m.restartButtonImage, &t.squareButtonSprite},
            {"game-over restart", m.gameOverRestartButtonImage, &t.largeButtonSprite},
            {"game-over home", m.gameOverHomeButtonImage, &t.mediumButtonSprite},
            {"game-over leaderboard", m.gameOverleaderBoardButtonImage, &t.mediumButtonSprite},
            {"game-over rate", m.gameOverrateButtonImage, &t.mediumButtonSprite},
            {"game-over share", m.gameOvershareButtonImage, &t.mediumButtonSprite},
        };
        for (auto& s : sprites) {
            EXPECT_EQ(s.image->sprite, s.sprite->name) << s.what;
            EXPECT_EQ(s.image->picture, s.sprite->picture) << s.what;
            EXPECT_EQ(Hex(s.image->color), Hex(s.sprite->color)) << s.what;
            EXPECT_EQ(Hex(s.image->iconColor), Hex(s.sprite->iconColor)) << s.what;
        }
        EXPECT_EQ(m.settingButtonImage->icon, glyph) << "a face without a glyph keeps the button's glyph";
        const struct {
            const char* what;
            // Copied when the table is built, so the table has to stand after SetTheme(); built
            // earlier, it would hold the previous theme's colours.
            Color actual;
            Color expected;
        } colours[] = {
            {"home panel", m.homePanelImage->color, t.backGroundColor},
            {"title stroke", m.gameNameStrokImage->color, t.nameLightColor},
            {"title stroke 2", m.gameNameStrokImage2->color, t.nameLightColor},
            {"title stroke 2 outline", m.gameNameStrokImage2Outline->effectColor, t.nameLightColor},
            {"game-over panel", m.gameOverPanelImage->color, t.backGroundColor},
            {"tile stroke", m.gameOverTileStrokImage->color, t.nameLightColor},
            {"tile stroke 2", m.gameOverTileStrokImage2->color, t.nameLightColor},
            {"loading panel", m.loadignPanelImage->color, t.backGroundColor.WithAlpha(0)},
            {"back icon", m.backButtonIcon->color, t.backGroundColor},
            {"theme title", m.themeTitelText->color, t.backGroundColor},
            {"update", m.updateButtonImage->color, t.nameLightColor},
            {"okay", m.okayButtonImage->color, t.nameLightColor},
        };
        for (auto& c : colours) EXPECT_EQ(Hex(c.actual), Hex(c.expected)) << c.what;
    }
}

TEST_F(ThemeTest, SetThemeSkipsTheReferencesThatAreMissing) {
    Boot();
    Frames(1);
    ThemeManager& m = tm();
    // Only the manager's fields are cleared; the images stay in the scene.
    for (Image** r : ImageRefs(m)) *r = nullptr;
    m.gameNameStrokImage2Outline = nullptr;
    m.themeTitelText = nullptr;
    m.camera = nullptr;
    Color cameraBefore = engine().mainCamera->backgroundColor;
    Color tileBefore = gp().boardTileColor[0]->color;
    // The game keeps its own references to the tile materials, which is how the check below can
    // still read their colour.
    m.boardTileColor = {};

    m.SetTheme(2);
    // What is still wired follows; what is not stays as it was.
    EXPECT_EQ(engine().prefs.GetInt("CurentTheme", -1), 2);
    EXPECT_EQ(gp().blockPrefab, T(2).blockPrefab);
    EXPECT_EQ(Hex(UIManager::I()->fadeIn), Hex(T(2).backGroundColor));
    EXPECT_EQ(Hex(engine().mainCamera->backgroundColor), Hex(cameraBefore));
    EXPECT_EQ(Hex(gp().boardTileColor[0]->color), Hex(tileBefore));
    // Runs on with the references still null, so that code using one during a frame would fail
    // here.
    Frames(2);
}

// What the player sees: every picture and word of the interface that wears one of theme 0's
// colours wears the matching colour of each theme chosen after it, on every panel. The cards
// of the theme panel preview their own themes and stay as they are; what is fully transparent
// shows nothing.
TEST_F(ThemeTest, EveryPictureInThemeZerosColoursFollowsTheChosenTheme) {
    Boot();
    Frames(1);
    // A colour of a theme by its role in it.
    using Role = std::function<Color(const Theme&)>;
    const std::pair<const char*, Role> roles[] = {
        {"background", [](const Theme& t) { return t.backGroundColor; }},
        {"accent", [](const Theme& t) { return t.nameLightColor; }},
        {"large face", [](const Theme& t) { return t.largeButtonSprite.color; }},
        {"semi-large face", [](const Theme& t) { return t.semiLargeButtonSprite.color; }},
        {"medium face", [](const Theme& t) { return t.mediumButtonSprite.color; }},
        {"small face", [](const Theme& t) { return t.smallButtonSprite.color; }},
        {"square face", [](const Theme& t) { return t.squareButtonSprite.color; }},
    };
    // The colour is held by address, so one walk serves every theme: the loop below reads the
    // current value through it. The scene's components must therefore stay alive until the test
    // ends.
    struct Seen {
        std::string path;
        Color* color;
        // More than one entry when theme 0 uses a colour twice. If its accent and large face were
        // alike, the list would be {1, 2}, and either role's colour would be accepted in the next
        // theme.
        std::vector<size_t> roles;  // the roles of theme 0 whose colour it showed
    };
    std::vector<Seen> seen;
    // A std::function because the lambda calls itself by name. It does not ask whether an object
    // is active, so closed panels are walked too.
    std::function<void(SceneObject&, std::string)> walk = [&](SceneObject& o, std::string path) {
        path += "/" + o.name;
        // Returning here leaves out the whole card, its children included.
        if (o.GetComponent<ThemeButton>()) return;
        auto note = [&](Color& c, const char* what) {
            if (c.a <= 0) return;
            Seen s{path + what, &c, {}};
            for (size_t r = 0; r < std::size(roles); ++r)
                if (Hex(c) == Hex(roles[r].second(T(0)))) s.roles.push_back(r);
            if (!s.roles.empty()) seen.push_back(s);
        };
        if (auto* img = o.GetComponent<Image>()) {
            note(img->color, " colour");
            if (img->icon != 0) note(img->iconColor, " glyph");
        }
        if (auto* label = o.GetComponent<Label>()) note(label->color, " text");
        if (auto* outline = o.GetComponent<Outline>()) note(outline->effectColor, " outline");
        for (auto& ch : o.children()) walk(*ch, path);
    };
    // Must run while theme 0 is applied, since the roles are found by matching its colours.
    walk(UIManager::I()->gameObject(), "");
    // Without a minimum, an empty list would let the loops below pass with nothing checked.
    ASSERT_GE(seen.size(), 10u) << "theme 0's colours are on the panels";
    // Ending on 0 checks the way back to the colours the walk started from.
    for (size_t n : {size_t(1), size_t(2), size_t(3), size_t(0)}) {
        tm().themeButtons[n]->OnClick();
        for (const Seen& s : seen) {
            std::string expected;
            bool ok = false;
            for (size_t r : s.roles) {
                Color want = roles[r].second(T(n));
                expected += (expected.empty() ? "" : " or ") + Hex(want) + " (" + roles[r].first + ")";
                ok = ok || Hex(*s.color) == Hex(want);
            }
            EXPECT_TRUE(ok) << s.path << " in theme " << n << ": expected " << expected << ", shows " << Hex(*s.color);
        }
    }
}

}  // namespace
