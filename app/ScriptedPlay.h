#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/ScriptSource.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"

// Drives the game from a script of commands, one a line, and prints what it is asked for.
class ScriptedPlay {
public:
    // Listens to the sounds played and the vibrations asked for from now on, for `state`.
    ScriptedPlay(Engine& engine, std::ostream& out, std::ostream& err);
    ~ScriptedPlay();
    ScriptedPlay(const ScriptedPlay&) = delete;
    ScriptedPlay& operator=(const ScriptedPlay&) = delete;
    // Runs until the commands end, `quit` or `stopped`; returns the exit code (0, or 2 for bad
    // input, a line too long or a read error).
    int Run(ScriptSource& source);
    int Run(std::istream& in);
    // Asked before every frame and while waiting for a command: true ends the run (a
    // termination signal).
    std::function<bool()> stopped;
    // Runs one frame of dt seconds; the desktop runner sets it to its own loop step.
    std::function<void(float dt)> frame;
    // Gives the game a screen of this size, where the backend can (headless).
    std::function<void(int w, int h)> resize;
    // Told of each command that changes the game other than through its input (a preference),
    // as the line to replay, so that a recording made meanwhile plays the same game.
    std::function<void(const std::string& line)> record;
    // Writes a PNG of the current frame; none in headless runs.
    std::function<bool(const std::string& file, std::string& error)> screenshot;

    std::string State();
    // The leaderboard as its screen shows it: the player, the best players' bests with their
    // dates and numbers of reports, the player's latest records and their games played.
    std::string Leaderboard();

    // What the first lines of a script (a recording's start) ask of the run before its scene
    // starts: the seed, the screen, and the preferences and saved game it begins with.
    struct Start {
        std::optional<uint64_t> seed;
        int screenW = 0, screenH = 0;
        std::vector<std::pair<std::string, int>> prefs;
        bool savedGame = false;
        bool TouchesFiles() const { return !prefs.empty() || savedGame; }
    };
    // Reads the start of a script ahead, leaving it for Run; what it cannot read is left to the
    // run to report.
    static Start ReadStart(ScriptSource& source);
    // True while the score comes from play alone on an empty board: no saved game written, no
    // preference set after the start, no S, L or D key.
    bool Earned() const { return earned_; }
    // Ends the run after the current command (the window was closed).
    void Stop() { quit_ = true; }
    // The commands a script may use, in the order of their table.
    static std::vector<std::string> CommandNames();

private:
    struct BadInput {
        std::string what;
    };
    struct Command;
    // A command's line, its words (the command first) and its row, with the readers its
    // arguments share; each throws BadInput.
    struct Args {
        const std::string& line;
        const std::vector<std::string>& w;
        const Command& command;
        [[noreturn]] void Usage() const;
        void Need(size_t count) const;  // exactly `count` words after the command
        float Number(size_t i) const;
        std::string Path() const;  // the rest of the line from its second word
        std::string Text() const;  // the rest of the line after the command, maybe empty
    };
    struct Command {
        const char* name;
        const char* usage;
        void (ScriptedPlay::*run)(const Args&);
        bool start = false;  // one of a recording's start lines, read before the scene begins
    };
    static const Command kCommands[];
    static const Command* Find(const std::string& name);
    void Execute(const std::string& line);
    void DoFrames(const Args& a);
    void DoWait(const Args& a);
    void DoSettle(const Args& a);
    void DoDown(const Args& a);
    void DoMove(const Args& a);
    void DoUp(const Args& a);
    void DoKey(const Args& a);
    void DoStep(const Args& a);
    void DoEvent(const Args& a);
    void DoType(const Args& a);
    void DoSeed(const Args& a);
    void DoScreen(const Args& a);
    void DoSaved(const Args& a);
    void DoDeal(const Args& a);
    void DoTap(const Args& a);
    void DoPause(const Args& a);  // pause and resume
    void DoFocus(const Args& a);
    void DoPref(const Args& a);
    void DoLeaderboard(const Args& a);
    void DoClipboard(const Args& a);
    void DoState(const Args& a);
    void DoLog(const Args& a);
    void DoInspect(const Args& a);
    void DoText(const Args& a);
    void DoScreenshot(const Args& a);
    void DoWhere(const Args& a);
    void DoQuit(const Args& a);
    void Frame();
    void Pointer(InputEvent::Type type, Vec2 pixel);
    void Frame(float dt);
    Vec2 GroundToPixel(float x, float z);
    Vec2 PiecePixel(const std::string& name);   // the queued piece's touch centre
    Vec2 ButtonPixel(const std::string& path);  // the centre of the showing button at PATH
    SceneObject* Resolve(const std::string& path);
    std::string Inspect(SceneObject& obj);

    Engine& engine_;
    std::ostream& out_;
    std::ostream& err_;
    Vec2 pointer_{0, 0};
    Vec2 declaredScreen_{0, 0};  // the screen that `event` positions were written for
    bool quit_ = false;
    bool started_ = false;  // a command other than the start's (seed, screen, pref, saved) has run
    bool earned_ = true;
    // The effects and vibrations since the last `state`, which empties them. A script that
    // never asks keeps only the latest few thousand.
    static constexpr size_t kMaxRecords = 4096;
    std::deque<Mixer::Played> heard_;
    std::deque<int> felt_;
};
