#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "platform/Engine.h"

// Drives the game from a script of commands, one a line, and prints what it is asked for.
class ScriptedPlay {
public:
    ScriptedPlay(Engine& engine, std::ostream& out, std::ostream& err) : engine_(engine), out_(out), err_(err) {}
    // Runs until the commands end or `quit`; returns the exit code (0, or 2 for bad input).
    int Run(std::istream& in);
    // Runs the script file, or standard input when the name is empty; a file that cannot be
    // opened is bad input.
    int RunFile(const std::string& script);
    // Runs one frame; the desktop runner sets it to its own loop step.
    std::function<void()> frame;
    // Writes a PNG of the current frame; none in headless runs.
    std::function<bool(const std::string& file, std::string& error)> screenshot;

    std::string State();
    // The leaderboard as the local game services keep it: the player, every player's best with
    // its date and number of reports, the player's records and their games played.
    std::string Leaderboard();
    // Ends the run after the current command (the window was closed).
    void Stop() { quit_ = true; }

private:
    struct BadInput {
        std::string what;
    };
    void Execute(const std::string& line);
    void Frame();
    void Pointer(InputEvent::Type type, Vec2 pixel);
    Vec2 GroundToPixel(float x, float z);
    Vec2 PiecePixel(const std::string& name);   // the queued piece's touch centre
    Vec2 ButtonPixel(const std::string& path);  // the centre of the showing button at PATH
    SceneObject* Resolve(const std::string& path);
    std::string Inspect(SceneObject& obj);

    Engine& engine_;
    std::ostream& out_;
    std::ostream& err_;
    Vec2 pointer_{0, 0};
    bool quit_ = false;
    // How far `state` has read the engine's records of sounds played and vibrations asked for.
    size_t soundsRead_ = 0;
    size_t vibrationsRead_ = 0;
};
