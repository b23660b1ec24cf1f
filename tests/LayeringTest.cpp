// The layers are kept by the build: every include of the project is read, and one that points
// up a layer or into a backend from outside fails with its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSession.h"

namespace {

namespace fs = std::filesystem;

enum class Layer { Platform, Backend, Game, Scene, App, Server, Tool, Other };

// The engine's rooms, in order: a room includes its own headers and those of the rooms below it,
// never one above or beside it. The maths and checks are at the bottom; storage and input stand
// on them; the engine's frame and objects on those; the interface kit, the mixer and the
// services are built on the engine, each apart from the others.
int RoomRank(const std::string& room) {
    static const std::pair<const char*, int> ranks[] = {{"math", 0},   {"storage", 1}, {"input", 1},   {"engine", 2},
                                                        {"ui", 3},     {"audio", 3},   {"services", 3}};
    for (auto& [name, rank] : ranks)
        if (room == name) return rank;
    return -1;
}

// The room of a path under platform/ ("platform/audio/Synth.h": "audio"); empty for a backend
// and for a file of the engine not yet in a room.
std::string RoomOf(const std::string& path) {
    if (path.rfind("platform/", 0) != 0) return "";
    auto slash = path.find('/', 9);
    if (slash == std::string::npos) return "";
    std::string room = path.substr(9, slash - 9);
    return RoomRank(room) >= 0 ? room : "";
}

// The frame wires the rooms together (it makes the mixer and the offline services, and routes
// the pointer to buttons), and a tween fades an image: these two reach up from the engine.
bool WiresTheRooms(const std::string& path) {
    return path == "platform/engine/Engine.cpp" || path == "platform/engine/Tween.cpp";
}

bool RoomMayInclude(const std::string& from, const std::string& header) {
    std::string a = RoomOf(from), b = RoomOf(header);
    if (a.empty() || b.empty() || a == b) return true;
    return RoomRank(b) < RoomRank(a) || WiresTheRooms(from);
}

// The layer of a path relative to the root ("core/GamePlay.h").
Layer LayerOf(const std::string& path) {
    auto slash = path.find('/');
    if (slash == std::string::npos) return Layer::Other;
    std::string top = path.substr(0, slash);
    if (top == "platform")
        return path.find('/', slash + 1) == std::string::npos || !RoomOf(path).empty() ? Layer::Platform
                                                                                        : Layer::Backend;
    if (top == "core" || top == "ui" || top == "persistence" || top == "services") return Layer::Game;
    if (top == "scene") return Layer::Scene;
    if (top == "app") return Layer::App;
    if (top == "server") return Layer::Server;
    if (top == "tests" || top == "bench" || top == "fuzz" || top == "tools") return Layer::Tool;
    return Layer::Other;
}

// What a file of each layer may include of the project's own headers. Backends may share
// pieces among themselves (the GL renderer of the desktop and the browser).
bool MayInclude(Layer from, Layer to) {
    switch (from) {
        case Layer::Platform:
            return to == Layer::Platform;
        case Layer::Backend:
            return to == Layer::Platform || to == Layer::Backend;
        case Layer::Game:
            return to == Layer::Platform || to == Layer::Game;
        case Layer::Scene:
            return to == Layer::Platform || to == Layer::Game || to == Layer::Scene;
        case Layer::App:
            return to != Layer::Tool && to != Layer::Other;
        case Layer::Server:  // the score service shares the rules, never the scene
            return to == Layer::Platform || to == Layer::Game || to == Layer::Server;
        case Layer::Tool:
            return to != Layer::Other;
        case Layer::Other:
            return false;
    }
    return false;
}

// Window, input and drawing libraries are the backends' own.
bool IsPlatformLibrary(const std::string& header) {
    static const std::regex library("^(SDL|GLES|EGL|GL/)");
    return std::regex_search(header, library);
}

// A "...Detail.h" header is its folder's private bookkeeping: only files of that folder include
// it, so that the rest of the game reaches the module through its public headers alone.
bool MayIncludeDetail(const std::string& from, const std::string& header) {
    static const std::regex detail("Detail\\.h$");
    if (!std::regex_search(header, detail)) return true;
    auto folder = [](const std::string& p) { return p.substr(0, p.rfind('/') + 1); };
    return folder(from) == folder(header);
}

struct Violation {
    std::string where;  // file:line
    std::string include;
};

std::vector<Violation> Check(const fs::path& root) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<Violation> found;
    for (const char* top :
         {"app", "bench", "core", "fuzz", "persistence", "platform", "scene", "server", "services", "tests", "tools", "ui"}) {
        if (!fs::exists(root / top)) continue;
        for (auto& entry : fs::recursive_directory_iterator(root / top)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::string rel = fs::relative(entry.path(), root).generic_string();
            Layer from = LayerOf(rel);
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                std::string header = m[2];
                bool ok = m[1] == "\"" ? MayInclude(from, LayerOf(header)) && MayIncludeDetail(rel, header) &&
                                             RoomMayInclude(rel, header)
                                       : !IsPlatformLibrary(header) || from == Layer::Backend || from == Layer::Tool;
                if (!ok) found.push_back({rel + ":" + std::to_string(n), header});
            }
        }
    }
    return found;
}

std::string Describe(const std::vector<Violation>& vs) {
    std::ostringstream s;
    for (auto& v : vs) s << "  " << v.where << " includes " << v.include << "\n";
    return s.str();
}

TEST(Layering, EveryIncludeOfTheProjectKeepsTheLayers) {
    ASSERT_TRUE(fs::exists(fs::path(TESSALINE_SOURCE_DIR) / "platform/engine/Engine.h")) << TESSALINE_SOURCE_DIR;
    auto found = Check(TESSALINE_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << "includes that break the layers:\n" << Describe(found);
}

// The checker itself, on a small tree: each line is a case; only the breaking ones are found.
TEST(Layering, TheCheckFindsEachKindOfBreak) {
    struct Case {
        const char* file;
        const char* include;
        bool breaks;
    };
    const Case cases[] = {
        {"core/A.cpp", "\"scene/Session.h\"", true},
        {"core/B.cpp", "\"app/Desktop.h\"", true},
        {"core/C.cpp", "\"platform/sdl/SdlBackend.h\"", true},
        {"ui/D.cpp", "<SDL.h>", true},
        {"platform/E.h", "\"ui/UIManager.h\"", true},
        {"platform/F.cpp", "\"platform/headless/HeadlessBackend.h\"", true},
        {"platform/sdl/G.cpp", "\"core/GamePlay.h\"", true},
        {"scene/H.cpp", "\"platform/headless/HeadlessBackend.h\"", true},
        {"scene/I.cpp", "\"app/ScriptedPlay.h\"", true},
        {"services/J.cpp", "\"scene/Themes.h\"", true},
        {"core/K.cpp", "\"ui/UIManager.h\"", false},
        {"persistence/L.cpp", "\"platform/storage/Files.h\"", false},
        {"scene/M.cpp", "\"services/LeaderBoard.h\"", false},
        {"platform/sdl/N.cpp", "\"platform/gles/SceneRenderer.h\"", false},
        {"platform/sdl/O.cpp", "<SDL.h>", false},
        {"app/P.cpp", "\"platform/sdl/SdlBackend.h\"", false},
        {"tests/Q.cpp", "\"platform/headless/HeadlessBackend.h\"", false},
        {"core/R.cpp", "<vector>", false},
        {"server/T.cpp", "\"scene/Session.h\"", true},
        {"server/U.cpp", "\"core/Replay.h\"", false},
        {"core/S.cpp", "\"platform/engine/EngineDetail.h\"", true},
        {"platform/sdl/T.cpp", "\"platform/engine/EngineDetail.h\"", true},
        {"tests/U.cpp", "\"platform/engine/EngineDetail.h\"", true},
        {"platform/engine/V.cpp", "\"platform/engine/EngineDetail.h\"", false},
        // Between the engine's rooms.
        {"platform/math/W.h", "\"platform/engine/Component.h\"", true},
        {"platform/storage/X.cpp", "\"platform/input/Input.h\"", true},
        {"platform/audio/Y.cpp", "\"platform/ui/Ui.h\"", true},
        {"platform/engine/Camera.cpp", "\"platform/audio/Audio.h\"", true},
        {"platform/ui/A.cpp", "\"platform/engine/EngineDetail.h\"", true},
        {"platform/ui/B.cpp", "\"platform/engine/SceneObject.h\"", false},
        {"platform/services/C.h", "\"platform/math/Math.h\"", false},
        {"platform/engine/Engine.cpp", "\"platform/audio/Audio.h\"", false},
        {"platform/engine/D.cpp", "\"platform/sdl/SdlBackend.h\"", true},
        {"platform/sdl/E.cpp", "\"platform/audio/Audio.h\"", false},
        {"core/F.cpp", "\"platform/services/GameServices.h\"", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        fs::path file = fs::path(dir.path) / c.file;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "// a file\n#include " << c.include << "\n";
    }
    auto found = Check(dir.path);
    std::set<std::string> flagged;
    for (auto& v : found) flagged.insert(v.where);
    for (const Case& c : cases) {
        std::string where = std::string(c.file) + ":2";
        EXPECT_EQ(flagged.count(where) == 1, c.breaks) << c.file << " including " << c.include << ": expected "
                                                       << (c.breaks ? "a break" : "no break") << ", found:\n"
                                                       << Describe(found);
    }
}

}  // namespace
