// The daily reminder while the game is away.
#include "tests/services/ServicesTest.h"

namespace {

using namespace std::chrono;

// Sends focus events to the engine and reads what the fake notifications recorded: everything
// sent, what is still pending, and how often all were cancelled. SetUp boots and plays one frame,
// so a test begins with the launch's own cancel already counted and the start-up lines already
// dropped. The tests look right after Focus, with no frame between, so the event has to be handled
// within the call.
class ReminderTest : public ServicesTest {
protected:
    void SetUp() override {
        Boot();
        Frames(1);
        NewLines();
    }
    void Focus(bool gained) { engine().Dispatch(InputEvent::Focused(gained)); }
};

TEST_F(ReminderTest, TheChannelIsRegisteredBeforeTheFirstFrame) {
    ASSERT_EQ(reminders().channels.size(), 1u);
    const NotificationChannel& c = reminders().channels[0];
    EXPECT_EQ(c.id, "channel_id");
    EXPECT_EQ(c.name, "Default Channel");
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_EQ(c.importance, 3);
    EXPECT_FALSE(c.canBypassDnd || c.canShowBadge || c.enableLights || c.enableVibration);
    EXPECT_TRUE(c.vibrationPattern.empty());
    EXPECT_EQ(c.lockScreenVisibility, 0);
}

TEST_F(ReminderTest, LosingFocusSchedulesTheReminderForADayLater) {
    // The moment of scheduling cannot be read from outside, so two clock readings enclose it: the
    // fire time must lie between 24 hours after the first and 24 hours after the second.
    auto before = system_clock::now();
    Focus(false);
    auto after = system_clock::now();
    ASSERT_EQ(reminders().sent.size(), 1u);
    const auto& [n, channel] = reminders().sent[0];
    EXPECT_EQ(channel, "channel_id");
    EXPECT_EQ(n.title, "Tessaline");
    EXPECT_EQ(n.text, "Hey, you haven't been in the game in a while! Don't miss a win!");
    EXPECT_EQ(n.largeIcon, "icon_0");
    EXPECT_EQ(n.smallIcon, "");
    EXPECT_GE(n.fireTime, before + hours(24));
    EXPECT_LE(n.fireTime, after + hours(24));
    EXPECT_EQ(n.repeatInterval, hours(24));
    EXPECT_EQ(n.style + n.number, 0);
    EXPECT_FALSE(n.shouldAutoCancel || n.usesStopwatch || n.showTimestamp || n.hasColor);
    // The joined text is empty only when all three fields are.
    EXPECT_EQ(n.group + n.sortKey + n.intentData, "");
    auto lines = NewLines();
    EXPECT_EQ(lines.size(), 2u) << "the focus change and the reminder sent: " << Joined(lines);
}

TEST_F(ReminderTest, LaunchingGivesTheFocusAndSoCancelsWhatAnEarlierRunLeft) {
    // No test code has sent a focus event yet, so this one cancel comes from the launch itself.
    EXPECT_EQ(reminders().cancelAllCalls, 1);
    EXPECT_TRUE(reminders().sent.empty());
    EXPECT_TRUE(engine().focused);
}

TEST_F(ReminderTest, AtMostOneReminderIsPendingWhileAwayAndNoneInFront) {
    // Focus changes as the player makes them: a share sheet over the game, a trip away and back.
    struct Step {
        bool gained;
        size_t pending;
        int cancels;  // since the launch
    } steps[] = {{false, 1, 0}, {true, 0, 1}, {false, 1, 1}, {true, 0, 2}, {true, 0, 3}, {false, 1, 3}};
    int i = 0;
    // Cancels are counted from here, which keeps the launch's own out of the table. Two gains in a
    // row cancel twice (2, then 3 in the table), though the second finds nothing pending.
    const int atLaunch = reminders().cancelAllCalls;
    for (const Step& s : steps) {
        Focus(s.gained);
        SCOPED_TRACE("step " + std::to_string(i++) + (s.gained ? ": focus gained" : ": focus lost"));
        EXPECT_EQ(reminders().pending.size(), s.pending);
        EXPECT_EQ(reminders().cancelAllCalls - atLaunch, s.cancels);
    }
}

}  // namespace
