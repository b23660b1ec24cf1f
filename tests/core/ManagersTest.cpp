/*
 * Checks that a manager's two accessors return the same component while it lives, and that after
 * its object is destroyed both return null but only I() logs a line. A table holds each manager's
 * line and accessors, so one loop serves them all, booting afresh each round because the last one
 * destroyed a manager.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GamePlay.h"
#include "persistence/SaveData.h"
#include "platform/storage/Log.h"
#include "tests/TestSession.h"
#include "ui/AudioManager.h"
#include "ui/ThemeManager.h"
#include "ui/UIManager.h"

namespace {

// A manager as its two accessors reach it: `I` the logging one, `Find` the quiet one.
struct Accessors {
    const char* nullLine;
    Component* (*logged)();
    Component* (*quiet)();
};

template <class T>
Accessors Of(const char* nullLine) {
    // Captureless lambdas convert to plain function pointers, and the casts give every T the same
    // signature.
    return {nullLine, [] { return static_cast<Component*>(T::I()); },
            [] { return static_cast<Component*>(T::Find()); }};
}

const Accessors kManagers[] = {
    Of<GamePlay>("GamePlay is Null"),         Of<UIManager>("UIManager is Null"),
    Of<AudioManager>("AudioManager is Null"), Of<ThemeManager>("ThemeManager is Null"),
    Of<SaveData>("SaveData is Null"),
};

class ManagersTest : public GameTest {};

TEST_F(ManagersTest, BothAccessorsReachTheManagerAndOnlyIReportsItsAbsence) {
    for (const Accessors& m : kManagers) {
        SCOPED_TRACE(m.nullLine);
        Boot();
        Component* found = m.quiet();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(m.logged(), found);
        engine().Destroy(&found->gameObject());
        Frames(1);
        // Lines logged during the destruction must not enter the counts below.
        engine().log.Clear();
        EXPECT_EQ(m.quiet(), nullptr);
        EXPECT_EQ(engine().log.Count(m.nullLine), 0);
        EXPECT_EQ(m.logged(), nullptr);
        EXPECT_EQ(engine().log.Count(m.nullLine), 1);
    }
}

}  // namespace
