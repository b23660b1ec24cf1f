// The settings fetched at start and the update prompt they may bring.
#include "platform/ui/Ui.h"
#include "tests/services/ServicesTest.h"

namespace {

// Fixed start of the prompt's text, ending in the V that precedes the version. A check adds the
// version and the closing size tag, so 1.0.8 must give a text that ends with V1.0.8 and that tag.
const std::string kMessageStart =
    "<color=yellow>New Update !</color>\n <size=60> We've made changes to the game that will improve your "
    "experience\nV";

class RemotConfigTest : public ServicesTest {
protected:
    // The version is set after Boot, which makes the engine, and before the first frame runs.
    // NewLines then drops the startup lines, so a test reads just what its own answers wrote.
    void SetUp() override {
        Boot();
        engine().device.version = "1.0.7";
        Frames(1);
        NewLines();
    }
    SceneObject& panel() { return *ui().updatePanel; }
    std::string message() { return ui().updateMessageText->text; }
};

TEST_F(RemotConfigTest, OneFetchAtCreationWithEmptyAttributes) {
    ASSERT_EQ(remote().fetches.size(), 1u);
    const auto& f = remote().fetches[0];
    EXPECT_FALSE(f.user.expansionFlag);
    EXPECT_EQ(f.app.level, 0);
    EXPECT_EQ(f.app.score, 0);
    EXPECT_EQ(f.app.appVersion, "");
    EXPECT_EQ(remote().ListenerCount(), 1u);
    // The fetch was recorded by the end of the first frame; thirty more must not add another.
    Frames(30);
    EXPECT_EQ(remote().fetches.size(), 1u) << "one fetch per launch";
}

TEST_F(RemotConfigTest, NewSettingsCompareTheVersionExactly) {
    struct Case {
        const char* remote;  // null: the key is absent
        bool panelShown;
        const char* logLine;
    } cases[] = {
        {"1.0.8", true, "remotVersionData:1.0.8 Length:5"},
        {"1.0.6", true, "remotVersionData:1.0.6 Length:5"},  // older is a difference too
        {"1.1.0", true, "remotVersionData:1.1.0 Length:5"},
        {"1.0.7", false, "remotVersionData:1.0.7 Length:5"},
        {"1.1", false, "remotVersionData:1.1 Length:3"},  // too short to compare
        {nullptr, false, "remotVersionData: Length:0"},
        {"1.0.7-beta", true, "remotVersionData:1.0.7-beta Length:10"},
    };
    for (const Case& c : cases) {
        // The prompt starts the other way round, so that the check must set it.
        panel().SetActive(!c.panelShown);
        std::map<std::string, std::string> values;
        // A null case leaves the map empty, so the double hands back the caller's default; the
        // expected log line shows an empty version of length 0.
        if (c.remote) values["Version"] = c.remote;
        remote().Answer(ConfigOrigin::Remote, values);
        // Reading the lines uses them up, so the checks below share this one batch.
        auto lines = NewLines();
        SCOPED_TRACE(std::string("remote ") + (c.remote ? c.remote : "(absent)") + " against 1.0.7, log " +
                     Joined(lines));
        EXPECT_EQ(panel().activeSelf(), c.panelShown);
        EXPECT_TRUE(Has(lines, "New settings loaded this session; update values accordingly."));
        EXPECT_TRUE(Has(lines, c.logLine));
        // The rows that show the panel all have a version, so the null pointer never reaches this
        // string sum.
        if (c.panelShown) {
            EXPECT_EQ(message(), kMessageStart + c.remote + "</size>");
        }
    }
}

TEST_F(RemotConfigTest, CachedOrDefaultSettingsOnlyLog) {
    struct Case {
        ConfigOrigin origin;
        const char* line;
    } cases[] = {
        {ConfigOrigin::Cached, "No settings loaded this session; using cached values from a previous session."},
        {ConfigOrigin::Default, "No settings loaded this session; using default values."},
    };
    for (const Case& c : cases) {
        // Both starting states are tried: a handler that closed the panel outright would pass if
        // the panel were hidden each time.
        for (bool shown : {false, true}) {
            panel().SetActive(shown);
            std::string before = message();
            remote().Answer(c.origin, {{"Version", "1.0.8"}});
            auto lines = NewLines();
            SCOPED_TRACE(std::string(c.line) + (shown ? " with the prompt up" : "") + ", log " + Joined(lines));
            // The whole list is compared, so a version line beside the origin's own line fails
            // here.
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
            EXPECT_EQ(panel().activeSelf(), shown) << "the prompt is left as it was";
            EXPECT_EQ(message(), before);
        }
    }
}

TEST_F(RemotConfigTest, TheUpdateButtonOpensTheStorePageAndClosesThePrompt) {
    remote().Answer(ConfigOrigin::Remote, {{"Version", "1.0.8"}});
    ASSERT_TRUE(panel().ActiveInHierarchy());
    // Counts what was played before the tap, so the entry at this index is the first one the tap
    // caused.
    size_t clicks = played.size();
    Tap("UpdatePanel/Update");
    EXPECT_FALSE(panel().activeSelf());
    ASSERT_EQ(engine().device.openedUrls.size(), 1u);
    EXPECT_EQ(engine().device.openedUrls[0], engine().appSettings.Get("storePageLink") + engine().device.packageId);
    ASSERT_GT(played.size(), clicks);
    EXPECT_EQ(played[clicks].clip, "ButtonClickSound");
    EXPECT_EQ(felt.back(), 20);
}

TEST_F(RemotConfigTest, OkayClosesThePromptWithoutOpeningAnything) {
    remote().Answer(ConfigOrigin::Remote, {{"Version", "1.0.8"}});
    Tap("UpdatePanel/Okay");
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_TRUE(engine().device.openedUrls.empty());
}

TEST_F(RemotConfigTest, AnAnswerAfterTheSceneHasGoneReachesNoListener) {
    // The double belongs to the engine and outlives the scene object, so it can still answer once
    // its listener has gone.
    auto* service = &remote();
    engine().Destroy(engine().Find("RemotConfig"));
    Frames(1);
    EXPECT_EQ(service->ListenerCount(), 0u);
    // 1.0.8 differs from 1.0.7, so a listener left behind would show the panel.
    service->Answer(ConfigOrigin::Remote, {{"Version", "1.0.8"}});
    EXPECT_FALSE(panel().activeSelf());
}

}  // namespace
