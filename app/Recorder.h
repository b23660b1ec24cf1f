#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"

// Writes what comes into a run as a script that plays the same game again: first the seed,
// the screen and the preferences and saved game the run began with, then for every frame the
// events its input step handled and its time step. A player sends the file with a bug report;
// `tessaline --script FILE` replays it, `--verify FILE` checks its score.
class Recorder : public InputTap {
public:
    // Starts recording `engine` (already built with `seed`) into `path`.
    Recorder(Engine& engine, std::string path, uint64_t seed);
    // Stops and writes the rest of the recording.
    ~Recorder() override;  // also closes the file
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Frame(float realDt, const std::vector<InputEvent>& events) override;
    void Immediate(const InputEvent& e) override;
    // A script's command that changes the game other than through its input (a preference),
    // in the script's words: the replay runs it at the same place.
    void Command(const std::string& line);
    // Appends what is new to the file and has it on the disk; false (and one log line) on
    // failure, and what was not written waits for the next flush.
    bool Flush();

private:
    void Screen();
    void Line(const std::string& text);

    Engine& engine_;
    std::string path_;
    int fd_ = -1;
    std::string pending_;  // the lines not yet in the file
    size_t lines_ = 0;
    size_t startLines_ = 0;  // how many lines apply before the scene is built
    Vec2 screen_{0, 0};
    double flushedAt_ = 0;
    bool failed_ = false;
};
