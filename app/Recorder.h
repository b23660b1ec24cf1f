#pragma once

#include <cstdint>
#include <string>

#include "platform/Engine.h"

// Writes what comes into a run as a script that plays the same game again: first the seed,
// the screen and the preferences and saved game the run began with, then for every frame the
// events its input step handled and its time step. A player sends the file with a bug report;
// `tessaline --script FILE` replays it, `--verify FILE` checks its score.
class Recorder : public InputTap {
public:
    // Starts recording `engine` (already built with `seed`) into `path`.
    Recorder(Engine& engine, std::string path, uint64_t seed);
    // Stops and writes the whole recording.
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Frame(float realDt, const std::vector<InputEvent>& events) override;
    void Immediate(const InputEvent& e) override;
    // A script's command that changes the game other than through its input (a preference),
    // in the script's words: the replay runs it at the same place.
    void Command(const std::string& line);
    // Writes the file now, replacing the old one at once; false (and one log line) on failure.
    bool Flush();

private:
    void Screen();
    void Line(const std::string& text);

    Engine& engine_;
    std::string path_;
    std::string text_;
    size_t startEnd_ = 0;  // where the lines that apply before the scene is built end
    Vec2 screen_{0, 0};
    double flushedAt_ = 0;
    bool dirty_ = false;
    bool failed_ = false;
};
