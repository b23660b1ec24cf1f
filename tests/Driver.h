#pragma once

// One way for tests to drive the game as a player or a QA script does: tap a button by its
// path, drop a piece on a cell, run the binary on a script. A failure says what was asked,
// what was expected and what came back.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchBox.h"
#include "platform/ui/Ui.h"
#include "tests/TestSession.h"

namespace driver {

// What a run of the binary gave back.
struct Run {
    std::string command;
    int code = -1;                   // the exit code; -1 when a signal ended it
    std::vector<std::string> lines;  // standard output, a line each (empty lines dropped)
    std::string out, err;
    // The output lines read as JSON; a line that is not JSON is a discarded value.
    std::vector<nlohmann::json> Json() const {
        std::vector<nlohmann::json> v;
        for (auto& l : lines) v.push_back(nlohmann::json::parse(l, nullptr, false));
        return v;
    }
    // For failure messages: the command and everything it printed.
    std::string Report() const {
        return "\n  command: " + command + "\n  exit code: " + std::to_string(code) + "\n  stdout: " + out +
               "\n  stderr: " + err;
    }
};

inline std::string ReadAll(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

// Runs the game's binary with `args` (shell words) and `script` on its standard input; `env`
// goes in front of the command ("TESSALINE_ASSETS=..." or "env -u DISPLAY").
inline Run RunBinary(const std::string& args, const std::string& script = "", const std::string& env = "") {
    TempDir io;
    std::string in = io.path + "/in.txt", out = io.path + "/out.txt", err = io.path + "/err.txt";
    std::ofstream(in) << script;
    Run r;
    r.command = env + (env.empty() ? "" : " ") + "'" + TESSALINE_BINARY + "' " + args;
    int status = std::system((r.command + " < '" + in + "' > '" + out + "' 2> '" + err + "'").c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
        if (!l.empty()) r.lines.push_back(l);
    if (!script.empty()) r.command += " <<< '" + script + "'";
    return r;
}

// "Panel/Child/..." as scripted play finds it: the first object of that name, then each
// further name below the one before.
inline SceneObject* At(Engine& e, const std::string& path) {
    std::stringstream ss(path);
    SceneObject* o = nullptr;
    bool first = true;
    for (std::string part; std::getline(ss, part, '/'); first = false) {
        o = first ? e.Find(part) : (o ? o->FindDescendant(part) : nullptr);
        if (!o) return nullptr;
    }
    return o;
}

inline void Push(Engine& e, InputEvent::Type type, Vec2 pixel) {
    e.PushEvent(InputEvent::Pointer(type, pixel));
    e.Frame(1.f / 60.f);
}

// A press and a release on the centre of the button, a frame each, as a finger makes them.
// The press goes through the engine's routing: a button under something else is a failure,
// unless the test means to press what covers it (`covered`).
enum class Cover { Fails, Allowed };
inline testing::AssertionResult Tap(Engine& e, SceneObject* o, const std::string& what, Cover cover = Cover::Fails) {
    auto fail = [&](const std::string& found) {
        return testing::AssertionFailure() << "tap " << what << ": expected a showing button, found " << found;
    };
    if (!o) return fail("no such object");
    auto* button = o->GetComponent<Button>();
    if (!button) return fail("an object without a button");
    if (!o->ActiveInHierarchy()) return fail("it hidden");
    Vec2 screen = e.ScreenSize();
    UiRect r;
    if (!UiRectOf(*o, screen, r)) return fail("no rectangle on the screen");
    Vec2 px = CanvasToPixel(*o->GetComponentInParent<Canvas>(), r.Center(), screen);
    Button* hit = UiRaycast(e, px).button;
    if (hit != button && cover == Cover::Fails)
        return fail("it covered by " + (hit ? hit->gameObject().name : std::string("another element")));
    Push(e, InputEvent::Type::PointerDown, px);
    Push(e, InputEvent::Type::PointerUp, px);
    return testing::AssertionSuccess();
}

inline testing::AssertionResult Tap(Engine& e, const std::string& path, Cover cover = Cover::Fails) {
    return Tap(e, At(e, path), path, cover);
}

// Presses a queued piece, drags it so that its origin cell comes over (row, column), and lets
// go, a frame each. The held piece stands 2.2 beyond the finger along z; the finger aims at
// the middle of the cell.
inline testing::AssertionResult Drop(Engine& e, SceneObject* piece, int row, int column) {
    std::string what = "drop on (" + std::to_string(row) + ", " + std::to_string(column) + ")";
    if (!piece) return testing::AssertionFailure() << what << ": expected a queued piece, found none";
    auto* box = piece->GetComponent<TouchBox>();
    if (!box)
        return testing::AssertionFailure() << what << ": expected a piece with a touch box, found " << piece->name;
    Camera* cam = e.mainCamera;
    Vec2 from = cam->WorldToScreenPoint(piece->TransformPoint(box->center), e.ScreenSize());
    Vec2 to = cam->WorldToScreenPoint({1.5f * float(column), 0, 1.65f * float(row) + 0.2f - 2.2f}, e.ScreenSize());
    Push(e, InputEvent::Type::PointerDown, from);
    if (e.pointerTarget() != piece) {
        SceneObject* got = e.pointerTarget();
        Push(e, InputEvent::Type::PointerUp, from);
        return testing::AssertionFailure() << what << ": expected the press to take " << piece->name << ", found "
                                           << (got ? got->name : std::string("nothing"));
    }
    Push(e, InputEvent::Type::PointerMove, to);
    Push(e, InputEvent::Type::PointerUp, to);
    return testing::AssertionSuccess();
}

}  // namespace driver
