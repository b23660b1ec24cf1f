// What scripted play heard and felt between two `state`s is capped, for a script that never
// asks: the cap must keep the latest records, the ones a script's next `state` is about.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/ScriptedPlay.h"
#include "platform/audio/Audio.h"
#include "tests/TestSession.h"

namespace {

class ScriptedPlayRecords : public GameTest {};

TEST_F(ScriptedPlayRecords, TheCapDropsTheOldestSoundsAndVibrations) {
    constexpr int kCap = 4096;
    for (int count : {kCap - 1, kCap, kCap + 1, 3 * kCap}) {
        Boot();
        std::ostringstream out, err;
        ScriptedPlay play(engine(), out, err);
        auto* speaker = engine().CreateObject("Speaker")->AddComponent<AudioPlayer>();
        Frames(1);
        std::istringstream first("state\n");
        ASSERT_EQ(play.Run(first), 0) << err.str();  // what the scene's start played is gone
        out.str("");
        // Each sound and each vibration its own, in the order they came, as a game would
        // sound and buzz between two looks at its state.
        for (int i = 0; i < count; ++i) {
            auto clip = std::make_shared<AudioClip>();
            clip->name = "Sound" + std::to_string(i);
            speaker->clip = clip;
            speaker->Play();
            engine().device.Vibrate(i + 1);
        }
        std::istringstream in("state\n");
        ASSERT_EQ(play.Run(in), 0) << err.str();
        nlohmann::json state = nlohmann::json::parse(out.str());
        nlohmann::json sounds = nlohmann::json::array(), vibrations = nlohmann::json::array();
        for (int i = count > kCap ? count - kCap : 0; i < count; ++i) {
            sounds.push_back("Sound" + std::to_string(i));
            vibrations.push_back(i + 1);
        }
        auto ends = [](const nlohmann::json& list) {
            return list.empty()
                       ? std::string("none")
                       : list.front().dump() + " .. " + list.back().dump() + " (" + std::to_string(list.size()) + ")";
        };
        EXPECT_EQ(state["sounds"], sounds)
            << count << " sounds: expected " << ends(sounds) << ", actual " << ends(state["sounds"]);
        EXPECT_EQ(state["vibrations"], vibrations)
            << count << " vibrations: expected " << ends(vibrations) << ", actual " << ends(state["vibrations"]);
    }
}

}  // namespace
