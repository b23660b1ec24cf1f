// The services the engine ships with, behind the real scene, where a platform has none of its
// own (the browser, a build without the desktop's): the game plays on, signed out.
#include "platform/engine/Engine.h"
#include "platform/services/GameServices.h"
#include "platform/services/RemoteSettings.h"
#include "platform/storage/Log.h"
#include "tests/TestSession.h"

namespace {

class OfflineServicesTest : public GameTest {
protected:
    int Count(const std::string& line) { return engine().log.Count(line); }
};

TEST_F(OfflineServicesTest, NobodySignsInNothingIsReportedAndTheSettingsAreTheDefaults) {
    Boot();
    Frames(2);
    Engine::Services& s = engine().services;
    EXPECT_EQ(Count("Authenticate Not Success"), 1);  // the start-up sign-in, answered a frame later
    EXPECT_FALSE(s.gameServices->IsAuthenticated());

    // A report that reaches the service anyway is refused, on the main thread, not taken.
    int answers = 0;
    bool taken = true;
    s.gameServices->ReportScore(120, "board", [&](bool ok) {
        ++answers;
        taken = ok;
    });
    EXPECT_EQ(answers, 0);
    Frames(1);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(taken);

    // Remote settings: every value is its default, and a fetch never ends.
    bool told = false;
    int first = s.remoteSettings->AddFetchCompletedListener([&](const ConfigResponse&) { told = true; });
    int second = s.remoteSettings->AddFetchCompletedListener([&](const ConfigResponse&) { told = true; });
    EXPECT_NE(first, second);
    s.remoteSettings->FetchConfigs({}, {});
    Frames(3);
    EXPECT_FALSE(told);
    EXPECT_EQ(s.remoteSettings->GetString("Version", "1.0"), "1.0");
    s.remoteSettings->RemoveFetchCompletedListener(first);
    s.remoteSettings->RemoveFetchCompletedListener(second);
}

}  // namespace
