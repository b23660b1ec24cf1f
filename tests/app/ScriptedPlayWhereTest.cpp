// `where` tells a player outside the script (a browser's real mouse or finger) where to press:
// presses sent by hand at the places it names do what the script's own presses do.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/ScriptedPlay.h"
#include "tests/TestSession.h"

namespace {

class Where : public GameTest {
protected:
    // Runs one command and returns its output line parsed.
    nlohmann::json Ask(ScriptedPlay& play, const std::string& command) {
        out.str("");
        std::istringstream in(command + "\n");
        EXPECT_EQ(play.Run(in), 0) << command << ": " << err.str();
        return nlohmann::json::parse(out.str());
    }
    void Press(InputEvent::Type type, const nlohmann::json& at) {
        engine().PushEvent(InputEvent::Pointer(type, {at["x"].get<float>(), at["y"].get<float>()}));
        Frames(1);
    }
    std::ostringstream out, err;
};

TEST_F(Where, PressesAtTheNamedPlacesPlayTheGame) {
    Boot();
    ScriptedPlay play(engine(), out, err);
    nlohmann::json button = Ask(play, "where HomePanel/Play");
    Vec2 screen = engine().ScreenSize();
    ASSERT_GT(button["x"].get<float>(), 0);
    ASSERT_LT(button["x"].get<float>(), screen.x);
    ASSERT_GT(button["y"].get<float>(), 0);
    ASSERT_LT(button["y"].get<float>(), screen.y);
    Press(InputEvent::Type::PointerDown, button);
    Press(InputEvent::Type::PointerUp, button);
    Seconds(2.1f);
    nlohmann::json state = Ask(play, "state");
    ASSERT_EQ(state["panels"], nlohmann::json::array({"GamePlayPanel"})) << state.dump();

    const std::string name = state["queue"][0]["name"];
    Press(InputEvent::Type::PointerDown, Ask(play, "where piece " + name));
    EXPECT_EQ(Ask(play, "state")["held"], name);
    // The held piece floats above and ahead of the pointer: a drag to the board's far corner
    // lets it go somewhere on the board, as in the script's own drags.
    Press(InputEvent::Type::PointerMove, Ask(play, "where 6 6"));
    nlohmann::json to = Ask(play, "where 4.7 4.7");
    Press(InputEvent::Type::PointerMove, to);
    Press(InputEvent::Type::PointerUp, to);
    Seconds(0.5f);
    state = Ask(play, "state");
    EXPECT_TRUE(state["held"].is_null()) << state.dump();
    int filled = 0;
    for (const auto& row : state["board"])
        for (char c : row.get<std::string>()) filled += c != '0';
    EXPECT_GT(filled, 0) << state.dump();
}

TEST_F(Where, NamesWhatItCannotFind) {
    Boot();
    ScriptedPlay play(engine(), out, err);
    struct Case {
        const char* command;
        const char* error;
    } cases[] = {
        {"where piece 9", "no queued piece named 9"},
        {"where Nowhere/At/All", "no scene object at Nowhere/At/All"},
        {"where gameBoard", "no button at gameBoard"},
        {"where", "usage: where X Z | where piece NAME | where PATH"},
    };
    for (const Case& c : cases) {
        err.str("");
        std::istringstream in(std::string(c.command) + "\n");
        EXPECT_EQ(play.Run(in), 2) << c.command;
        EXPECT_NE(err.str().find(c.error), std::string::npos) << c.command << " gave: " << err.str();
    }
}

}  // namespace
