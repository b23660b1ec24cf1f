// The settings menu's pace, the camera's fit to the screen, the rate button and the app's
// settings file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/storage/Files.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

namespace {

// The start of the store address; the app's package id is appended to it. The tests expect it both
// from the shipped settings file and as the default when no usable link is found.
constexpr const char* kShippedLink = "https://play.google.com/store/apps/details?id=";

class SettingsTest : public GameTest {
protected:
    UIManager& ui() { return *UIManager::I(); }
    // A run whose shipped files are in `assetDir`.
    void BootWithAssets(const std::string& assetDir) {
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 7;
        o.assetDir = assetDir;
        session = std::make_unique<Session>(&backend, o);
    }
    // Counts the log entries at Error level whose text contains `what`; entries of other levels
    // that mention it are not counted.
    int ErrorsAbout(const std::string& what) {
        int n = 0;
        for (auto& l : engine().log.entries())
            if (l.level == Log::Level::Error && l.text.find(what) != std::string::npos) ++n;
        return n;
    }
};

// The menu's four buttons, hidden; a press shows them one by one.
class SettingsMenuTest : public SettingsTest {
protected:
    void SetUp() override {
        Boot();
        Frames(1);
        SceneObject* home = engine().Find("HomePanel");
        home->SetActive(true);
        for (int i = 0; i < 4; ++i) {
            SceneObject* b = engine().CreateObject("MenuButton" + std::to_string(i), home);
            b->SetActive(false);
            menu.push_back(b);
        }
        ui().settingButtons = menu;
        // Each drawn frame: the real time and which buttons show.
        backend.onRender = [this](Engine& e) {
            // One character a button, in menu order: "1100" means the first two show and the last
            // two are hidden.
            std::string shown;
            for (SceneObject* b : menu) shown += b->activeSelf() ? '1' : '0';
            drawn.push_back({e.realtime, shown});
        };
    }
    void TearDown() override {
        // The callback captures this fixture and reads `menu`, so it is taken off the backend
        // before the base class tears down.
        backend.onRender = nullptr;
        GameTest::TearDown();
    }
    // The real time since `from` at which button i first showed `state` after `from`.
    double ChangedAt(size_t i, char state, double from) {
        // Searches the recorded frames in the order drawn. This finds the change only if the
        // button was in the other state at `from`. A button that never reaches `state` gives -1,
        // which lies outside the tolerance of the timing check.
        for (auto& [t, shown] : drawn)
            if (t >= from - 1e-9 && shown[i] == state) return t - from;
        return -1;
    }
    void RealSeconds(double s) {
        // Runs whole frames and stops at the first one that reaches the target, so it may
        // overshoot by part of a frame. The small margin keeps rounding in the summed frame times
        // from adding one more.
        double until = engine().realtime + s;
        while (engine().realtime + 1e-6 < until) Frames(1);
    }
    std::vector<SceneObject*> menu;
    std::vector<std::pair<double, std::string>> drawn;
};

TEST_F(SettingsMenuTest, APressShowsTheButtonsATenthOfASecondApartAndTheNextHidesThem) {
    // Changes are seen only at drawn frames, so a time may be off by as much as one frame.
    const double frame = 1.0 / 60;
    // Each row: the press, and what the buttons turn to.
    for (char state : {'1', '0'}) {
        // The second pass starts from what the first one left: all four buttons showing and the
        // flag true again.
        SCOPED_TRACE(std::string("to ") + state);
        double pressed = engine().realtime;
        ui().SettingButton();
        // The first changes within the press itself.
        EXPECT_EQ(menu[0]->activeSelf(), state == '1');
        EXPECT_FALSE(ui().isSettingButtonShow);
        // By now the sequence is under way but not over, since the last button changes at 0.3 s.
        RealSeconds(0.2);
        // A press during the sequence is dropped: nothing changes sooner or twice.
        std::string before;
        for (SceneObject* b : menu) before += b->activeSelf() ? '1' : '0';
        ui().SettingButton();
        std::string after;
        for (SceneObject* b : menu) after += b->activeSelf() ? '1' : '0';
        EXPECT_EQ(after, before);
        // 0.55 s after the first press in all, past the flag's return at about 0.4 s. Had the
        // dropped press started a second sequence, the times or the final states below would
        // differ.
        RealSeconds(0.35);
        for (size_t i = 0; i < menu.size(); ++i) {
            // Button 0 was checked straight after the press, before any frame was drawn, so its
            // time is taken as 0.
            double at = i == 0 ? 0 : ChangedAt(i, state, pressed);
            EXPECT_NEAR(at, 0.1 * double(i), frame + 1e-6) << "button " << i;
            EXPECT_EQ(menu[i]->activeSelf(), state == '1') << "button " << i;
        }
        // The flag comes back a tenth of a second after the last change.
        EXPECT_TRUE(ui().isSettingButtonShow);
    }
}

TEST_F(SettingsMenuTest, TheFlagReturnsATenthOfASecondAfterTheLastChange) {
    ui().SettingButton();
    // One frame past the last change at 0.3 s, the flag is still down; the further 0.1 s leads to
    // about 0.417 s, past its return at 0.4 s.
    RealSeconds(0.3 + 1.0 / 60);
    EXPECT_FALSE(ui().isSettingButtonShow);
    RealSeconds(0.1);
    EXPECT_TRUE(ui().isSettingButtonShow);
}

TEST_F(SettingsMenuTest, ButtonsInDifferentStatesEndUpSwapped) {
    // The menu starts as "0100". Each button flips its own state instead of following the first,
    // which gives "1011".
    menu[1]->SetActive(true);
    ui().SettingButton();
    RealSeconds(0.5);
    std::string shown;
    for (SceneObject* b : menu) shown += b->activeSelf() ? '1' : '0';
    EXPECT_EQ(shown, "1011");
}

TEST_F(SettingsMenuTest, AnEmptyMenuEndsTheSequenceWithinThePress) {
    ui().settingButtons.clear();
    // No frame runs between the press and the check, so the flag must be back before the call
    // returns.
    ui().SettingButton();
    EXPECT_TRUE(ui().isSettingButtonShow);
}

TEST_F(SettingsTest, TheCameraFitsTheScreensShape) {
    // The logged number is height over width with the fraction dropped: 2160 / 1080 gives 2, 2159
    // / 1080 gives 1 and 1080 / 1920 gives 0. From 2 upwards the camera size is 13.5, below that
    // 12.
    const struct {
        float w, h;
        const char* logged;
        float size;
    } rows[] = {
        // clang-format off
        {1080, 1920, "Aspecat:1", 12},
        {1080, 2160, "Aspecat:2", 13.5f},
        {1080, 2400, "Aspecat:2", 13.5f},
        {1080, 2159, "Aspecat:1", 12},
        {1536, 2048, "Aspecat:1", 12},
        {1920, 1080, "Aspecat:0", 12},
        {720, 2200.5f, "Aspecat:3", 13.5f},  // pixels are whole: 2200 / 720
        {0, 0, "Aspecat:0", 12},              // a window with no size yet divides nothing by zero
        // clang-format on
    };
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.w)) + " x " + std::to_string(r.h));
        session.reset();
        HeadlessBackend screen({r.w, r.h});
        SessionOptions o;
        o.dataDir = dir.path;
        session = std::make_unique<Session>(&screen, o);
        // A size no row expects, so the check passes only if SetCameraSize sets it.
        engine().mainCamera->orthographicSize = 1;
        // Drops what start-up logged, so that the one line expected below comes from this call.
        engine().log.Clear();
        ui().SetCameraSize();
        std::vector<std::string> aspects;
        for (auto& l : engine().log.entries())
            if (l.text.rfind("Aspecat:", 0) == 0) aspects.emplace_back(l.text);
        EXPECT_EQ(aspects, std::vector<std::string>{r.logged});
        EXPECT_EQ(engine().mainCamera->orthographicSize, r.size);
        // The session was given a pointer to `screen`, which is local to this pass, so it has to
        // end first.
        session.reset();
    }
}

TEST_F(SettingsTest, TheRateButtonOpensTheStorePageOfThisApp) {
    BootWithAssets(TESSALINE_ASSET_DIR);
    // The defaults hold the same link, so the link alone would not show that the file was read;
    // the absence of errors does.
    EXPECT_EQ(ErrorsAbout("settings.json"), 0);
    // Set after start-up, so the address has to be put together when the button is pressed.
    engine().device.packageId = "org.example.tessaline";
    ui().RateUsButton();
    EXPECT_EQ(engine().device.openedUrls,
              std::vector<std::string>{std::string(kShippedLink) + "org.example.tessaline"});
}

TEST_F(SettingsTest, TheLinksComeFromTheSettingsFile) {
    TempDir assets;
    ASSERT_TRUE(
        Files::WriteAtomic(assets.path + "/settings.json",
                           R"({"storePageLink": "https://store.example/app?id=", "leaderboardId": "board_7"})"));
    BootWithAssets(assets.path);
    EXPECT_EQ(ErrorsAbout("settings.json"), 0);
    EXPECT_EQ(engine().appSettings.Get("leaderboardId"), "board_7");
    ui().RateUsButton();
    ASSERT_EQ(engine().device.openedUrls.size(), 1u);
    EXPECT_EQ(engine().device.openedUrls[0], "https://store.example/app?id=" + engine().device.packageId);
}

TEST_F(SettingsTest, AMissingOrDamagedSettingsFileGivesTheDefaultsAndOneErrorLine) {
    // Without the file, the game goes on as the shipped file would have it.
    BootWithAssets(TESSALINE_ASSET_DIR);
    // Kept as copies, because the session they are read from is reset in the loop below.
    const std::string link = engine().appSettings.Get("storePageLink");
    const std::string board = engine().appSettings.Get("leaderboardId");
    EXPECT_EQ(link, kShippedLink);
    const struct {
        const char* what;
        const char* content;  // null: no file
        std::string leaderboard;
    } rows[] = {
        {"missing", nullptr, board},
        {"not JSON", "{\"storePageLink\": \"https://", board},
        {"not an object", "[\"https://store.example/?id=\"]", board},
        {"empty", "", board},
        {"a value of the wrong kind", R"({"storePageLink": 5, "leaderboardId": "board_9"})", "board_9"},
    };
    // Settings fall back one by one: in the last row the numeric link is replaced by the default
    // while "board_9" from the same file is kept.
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        session.reset();
        TempDir assets;
        // A null row leaves the directory without the file, while the "empty" row writes a file of
        // no bytes.
        if (r.content) {
            ASSERT_TRUE(Files::WriteAtomic(assets.path + "/settings.json", r.content));
        }
        BootWithAssets(assets.path);
        EXPECT_EQ(ErrorsAbout("settings.json"), 1);
        EXPECT_EQ(engine().appSettings.Get("leaderboardId"), r.leaderboard);
        Frames(2);
        ui().RateUsButton();
        ASSERT_EQ(engine().device.openedUrls.size(), 1u);
        EXPECT_EQ(engine().device.openedUrls[0], link + engine().device.packageId);
        // Ends the session while its asset directory, local to this pass, still exists.
        session.reset();
    }
}

}  // namespace
