// The tessaline binary on the real renderer under SDL's offscreen driver: a piece is dragged
// onto the board by script and the screenshot is checked where the camera puts things.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "platform/engine/Camera.h"
#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

using json = nlohmann::json;

// A run of the game binary on a script, with its output lines read as JSON.
struct GameRun : driver::Run {
    std::vector<json> states;
};

// Runs the game binary with a script; `env` goes in front of the command.
GameRun RunGame(const std::string& args, const std::string& script, const std::string& env = "") {
    GameRun r{driver::RunBinary(args, script, env), {}};
    r.states = r.Json();
    return r;
}

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    bool Load(const std::string& file) {
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!data) return false;
        rgba.assign(data, data + size_t(w) * size_t(h) * 4);
        stbi_image_free(data);
        return true;
    }
    Color At(Vec2 p) const {
        int x = int(p.x), y = int(p.y);
        const unsigned char* px = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {px[0] / 255.f, px[1] / 255.f, px[2] / 255.f, px[3] / 255.f};
    }
};

std::string Str(Color c) {
    std::ostringstream s;
    s << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return s.str();
}

// Within a few steps of 8 bits: the renderer shows a flat face looking up in its exact colour.
bool Close(Color a, Color b) {
    const float tol = 4.f / 255.f;
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
::testing::AssertionResult Near(Color actual, Color expected, const std::string& what) {
    if (Close(actual, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": expected " << Str(expected) << ", got " << Str(actual);
}

Color ColorOf(const json& inspect) {
    const json& c = inspect.at("color");
    return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
}
Vec3 PositionOf(const json& inspect) {
    const json& p = inspect.at("position");
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}
// The middle of an object's top face, from its centre and its height.
Vec3 TopOf(const json& inspect) {
    Vec3 p = PositionOf(inspect);
    p.y += inspect.at("localScale")[1].get<float>() * 0.5f;
    return p;
}

std::string CellPath(const char* grid, int r, int c, const char* child) {
    return std::string("gameBoard/") + grid + ":i:" + std::to_string(r) + "j:" + std::to_string(c) + "/" + child;
}

// The camera is the scene's own: a session of the same scene gives it without a renderer.
class DesktopEndToEnd : public GameTest {
protected:
    void SetUp() override { Boot({{"Tutorial", 1}}); }
    // A data directory whose preferences say the tutorial is done: a run reads them at start.
    std::string DataDir(const std::string& name) {
        std::string dir = gameDir.path + "/" + name;
        StorePrefs(dir, {{"Tutorial", 1}});
        return dir;
    }
    // False only where this machine has no video driver for an offscreen run; any other
    // failure of the probe fails the test.
    bool OffscreenAvailable() {
        GameRun probe = RunGame("--offscreen --data-dir '" + gameDir.path + "/probe'", "quit\n");
        // The desktop backend ships: a binary without a window is a fault, not a reason to skip.
        EXPECT_EQ(probe.err.find("this build has no window"), std::string::npos) << probe.Report();
        if (probe.code != 0 && NoVideoDriver(probe.err)) {
            skipWhy = probe.err;
            return false;
        }
        EXPECT_EQ(probe.code, 0) << probe.Report();
        return true;
    }
    Vec2 Project(Vec3 world) { return engine().mainCamera->WorldToScreenPoint(world, {1080, 1920}); }

    TempDir gameDir;
    std::string skipWhy;
};

TEST_F(DesktopEndToEnd, DraggedPieceShowsOnTheBoardInTheScreenshot) {
    SKIP_WITHOUT_VIDEO_DRIVER(!OffscreenAvailable(), skipWhy);
    const std::string shot = gameDir.path + "/board.png";
    // (0, 0) on the ground holds the piece over cell (1, 0), where every piece fits an empty board.
    std::string script =
        "tap HomePanel/Play\n"
        "wait 2.1\n"
        "frames 40\n"
        "state\n"
        "down piece 0\n"
        "move 2 2\n"
        "move 0 0\n"
        "up\n"
        "frames 20\n"
        "state\n"
        "screenshot " +
        shot + "\n";
    GameRun run = RunGame("--offscreen --seed 11 --data-dir '" + DataDir("data") + "'", script);
    ASSERT_EQ(run.code, 0) << run.Report();
    ASSERT_EQ(run.states.size(), 2u) << run.Report();
    const json& before = run.states[0];
    const json& after = run.states[1];
    ASSERT_EQ(before.at("queue").size(), 3u) << before.dump();
    const int cubes = before["queue"][0]["cubes"].get<int>();
    EXPECT_EQ(after.at("score").get<int>(), cubes) << after.dump();
    EXPECT_EQ(after.at("held"), nullptr);

    // Which cells the piece filled, and one cell it left free.
    std::vector<std::pair<int, int>> filled;
    std::pair<int, int> freeCell{-1, -1};
    for (int r = 0; r < 8; ++r) {
        std::string row = after["board"][size_t(r)].get<std::string>();
        for (int c = 0; c < 8; ++c) {
            if (row[size_t(c)] == '1')
                filled.push_back({r, c});
            else
                freeCell = {r, c};  // the last free one: far from the middle, where errors show most
        }
    }
    ASSERT_EQ(int(filled.size()), cubes) << after.dump();
    ASSERT_GE(freeCell.first, 0);
    Png png;
    ASSERT_TRUE(png.Load(shot)) << "no screenshot at " << shot;
    // The middle and four points near the corners of an object's flat top; `inset` is the part
    // of the half size used, which keeps the samples off the bevels.
    auto checkTop = [&](const json& obj, float inset, const std::string& what) {
        Vec3 top = TopOf(obj);
        float hx = obj.at("localScale")[0].get<float>() * 0.5f * inset;
        float hz = obj.at("localScale")[2].get<float>() * 0.5f * inset;
        const Vec3 points[] = {top, top + Vec3{-hx, 0, -hz}, top + Vec3{hx, 0, -hz}, top + Vec3{-hx, 0, hz},
                               top + Vec3{hx, 0, hz}};
        for (Vec3 p : points) {
            Vec2 px = Project(p);
            EXPECT_TRUE(
                Near(png.At(px), ColorOf(obj),
                     what + " at pixel (" + std::to_string(int(px.x)) + ", " + std::to_string(int(px.y)) + ")"));
        }
    };

    // Ask the run where those objects are and what colour they carry.
    std::string inspect = "tap HomePanel/Play\nwait 2.1\nframes 40\ndown piece 0\nmove 2 2\nmove 0 0\nup\nframes 20\n";
    for (auto [r, c] : filled) inspect += "inspect " + CellPath("BlockBoard", r, c, "Cube") + "\n";
    inspect += "inspect " + CellPath("GameBoard", freeCell.first, freeCell.second, "TileMesh") + "\n";
    GameRun where = RunGame("--headless --seed 11 --data-dir '" + DataDir("data2") + "'", inspect);
    ASSERT_EQ(where.code, 0) << where.Report();
    ASSERT_EQ(where.states.size(), filled.size() + 1) << where.Report();

    ASSERT_EQ(png.w, 1080);
    ASSERT_EQ(png.h, 1920);

    EXPECT_TRUE(Near(png.At({2, 2}), engine().mainCamera->backgroundColor, "background at the top left corner"));
    EXPECT_TRUE(
        Near(png.At({1077, 1917}), engine().mainCamera->backgroundColor, "background at the bottom right corner"));
    for (size_t i = 0; i < filled.size(); ++i) {
        const json& cube = where.states[i];
        ASSERT_TRUE(cube.at("active").get<bool>()) << cube.dump();
        checkTop(cube, 0.6f,
                 "cube of cell (" + std::to_string(filled[i].first) + ", " + std::to_string(filled[i].second) + ")");
    }
    checkTop(where.states.back(), 0.8f,
             "tile of free cell (" + std::to_string(freeCell.first) + ", " + std::to_string(freeCell.second) + ")");

    // The score label is drawn over the scene in its colour, inside its rectangle on the canvas.
    SceneObject* scoreObj = engine().Find("GamePlayPanel")->FindDescendant("Score");
    ASSERT_NE(scoreObj, nullptr);
    const Label* score = scoreObj->GetComponent<Label>();
    UiRect r;
    ASSERT_TRUE(UiRectOf(*scoreObj, {1080, 1920}, r));
    const Canvas& canvas = *UIManager::I()->gameObject().GetComponent<Canvas>();
    Vec2 topLeft = CanvasToPixel(canvas, {r.x, r.y + r.h}, {1080, 1920});
    Vec2 bottomRight = CanvasToPixel(canvas, {r.x + r.w, r.y}, {1080, 1920});
    int inText = 0, outside = 0;
    for (int y = int(topLeft.y); y < int(bottomRight.y); ++y)
        for (int x = int(topLeft.x); x < int(bottomRight.x); ++x)
            if (Close(png.At({float(x), float(y)}), score->color)) ++inText;
    for (int y = int(bottomRight.y) + 20; y < int(bottomRight.y) + 120; ++y)
        for (int x = int(topLeft.x); x < int(bottomRight.x); ++x)
            if (Close(png.At({float(x), float(y)}), score->color)) ++outside;
    EXPECT_GT(inText, 300) << "the score's glyphs in its rectangle from pixel (" << topLeft.x << ", " << topLeft.y
                           << ")";
    EXPECT_EQ(outside, 0) << "text colour below the score label";
}

// A first run plays the whole tutorial on the real renderer: each challenge's board and
// instruction are on the screen, and the real game follows.
TEST_F(DesktopEndToEnd, TheWholeTutorialFromAFirstRun) {
    SKIP_WITHOUT_VIDEO_DRIVER(!OffscreenAvailable(), skipWhy);
    struct Step {
        const char* piece;
        float x, z;                       // the ground point that drops it on its one place
        std::pair<int, int> filled, gap;  // a cell the challenge fills, and the cell it leaves free
    } steps[] = {
        {"1", 4.7f, 4.7f, {0, 3}, {4, 3}},
        {"1", 6.2f, 3.05f, {3, 0}, {3, 4}},
        {"0", 6.2f, 4.7f, {0, 4}, {4, 4}},
    };
    std::string script = "tap HomePanel/Play\nwait 2.2\n";
    for (size_t i = 0; i < 3; ++i) {
        const Step& st = steps[i];
        std::string shot = gameDir.path + "/challenge" + std::to_string(i) + ".png";
        script += "state\nscreenshot " + shot + "\n";
        script += "inspect " + CellPath("BlockBoard", st.filled.first, st.filled.second, "Cube") + "\n";
        script += "inspect " + CellPath("GameBoard", st.gap.first, st.gap.second, "TileMesh") + "\n";
        script += std::string("down piece ") + st.piece + "\nmove " + std::to_string(st.x) + " " +
                  std::to_string(st.z) + "\nup\nwait 2.2\n";
    }
    script += "wait 0.6\nstate\ntap TutorialCompletePanel/Continue\nwait 2.2\nstate\n";
    TempDir first;  // no preferences at all: a first run
    GameRun run = RunGame("--offscreen --seed 2 --data-dir '" + first.path + "'", script);
    ASSERT_EQ(run.code, 0) << run.Report();
    ASSERT_EQ(run.states.size(), 3u * 3 + 2) << run.Report();

    SceneObject* message = engine().Find("GamePlayPanel")->FindDescendant("Tutorial")->GetChild(0);
    const Canvas& canvas = *UIManager::I()->gameObject().GetComponent<Canvas>();
    UiRect r;
    ASSERT_TRUE(UiRectOf(*message, {1080, 1920}, r));
    Vec2 topLeft = CanvasToPixel(canvas, {r.x, r.y + r.h}, {1080, 1920});
    Vec2 bottomRight = CanvasToPixel(canvas, {r.x + r.w, r.y}, {1080, 1920});
    const char* instructions[] = {"Make Vertical Lines", "Make Horizontal Lines", "Make Vertical and Horizontal Lines"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("challenge " + std::to_string(i + 1));
        const json& state = run.states[i * 3];
        const json& cube = run.states[i * 3 + 1];
        const json& tile = run.states[i * 3 + 2];
        EXPECT_EQ(state["tutorialMessage"], instructions[i]);
        EXPECT_EQ(state["tutorialStep"], int(i) + 1);
        Png png;
        ASSERT_TRUE(png.Load(gameDir.path + "/challenge" + std::to_string(i) + ".png"));
        ASSERT_TRUE(cube.at("active").get<bool>());
        EXPECT_TRUE(Near(png.At(Project(TopOf(cube))), ColorOf(cube), "a filled cell's cube"));
        // A little beyond the middle of the free cell's tile, clear of the cubes around it.
        EXPECT_TRUE(Near(png.At(Project(TopOf(tile) + Vec3{0, 0, 0.4f})), ColorOf(tile), "the free cell's tile"));
        int inText = 0;
        Color textColour = message->GetComponent<Label>()->color;
        for (int y = int(topLeft.y); y < int(bottomRight.y); ++y)
            for (int x = int(topLeft.x); x < int(bottomRight.x); ++x)
                if (Close(png.At({float(x), float(y)}), textColour)) ++inText;
        EXPECT_GT(inText, 200) << "the instruction is on the screen";
    }
    const json& done = run.states[9];
    EXPECT_EQ(done["panels"], json::array({"GamePlayPanel", "TutorialCompletePanel"}));
    const json& real = run.states[10];
    EXPECT_EQ(real["gameType"], "RealGame");
    EXPECT_EQ(real["panels"], json::array({"GamePlayPanel"}));
    EXPECT_EQ(real["queue"].size(), 3u);
}

TEST(DesktopErrors, MissingOrDamagedFontIsNamedAndExitsWithOne) {
    struct Case {
        const char* what;
        bool textFont, iconFont;  // which files the asset directory has (false: missing)
        const char* damaged;      // the file written with garbage, if any
        const char* named;        // the file the message must name
    };
    const Case cases[] = {
        {"no fonts at all", false, false, nullptr, "fonts/Comfortaa-Bold.ttf"},
        {"text font not a font", true, true, "fonts/Comfortaa-Bold.ttf", "fonts/Comfortaa-Bold.ttf"},
        {"icon font missing", true, false, nullptr, "fonts/MaterialIcons-Regular.ttf"},
        {"icon font not a font", true, true, "fonts/MaterialIcons-Regular.ttf", "fonts/MaterialIcons-Regular.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string assets = dir.path + "/assets";
        std::filesystem::create_directories(assets + "/fonts");
        const std::string source = std::string(TESSALINE_ASSET_DIR);
        if (c.textFont)
            std::filesystem::copy_file(source + "/fonts/Comfortaa-Bold.ttf", assets + "/fonts/Comfortaa-Bold.ttf");
        if (c.iconFont)
            std::filesystem::copy_file(source + "/fonts/MaterialIcons-Regular.ttf",
                                       assets + "/fonts/MaterialIcons-Regular.ttf");
        if (c.damaged) std::ofstream(assets + "/" + c.damaged, std::ios::trunc) << "not a font";
        GameRun run =
            RunGame("--offscreen --data-dir '" + dir.path + "/data'", "quit\n", "TESSALINE_ASSETS='" + assets + "'");
        SKIP_WITHOUT_VIDEO_DRIVER(run.code != 0 && NoVideoDriver(run.err), run.Report());
        EXPECT_EQ(run.code, 1) << run.Report();
        EXPECT_NE(run.err.find(assets + "/" + c.named), std::string::npos) << run.Report();
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one clear line: " << run.Report();
    }
}

TEST(DesktopErrors, NoDisplayAsksForHeadlessOrOffscreen) {
    TempDir dir;
    GameRun run = RunGame("--data-dir '" + dir.path + "/data'", "quit\n",
                          "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
    EXPECT_EQ(run.code, 1) << run.Report();
    EXPECT_NE(run.err.find("--headless or --offscreen"), std::string::npos) << run.Report();
}

// With no display and no driver asked for, SDL picks one that shows nothing: the game must not
// run on in a window nobody sees. A driver the user asked for is theirs to use.
TEST(DesktopErrors, NoDisplayAndNoDriverAskedForStopsWithExitCodeOne) {
    struct Case {
        const char* what;
        std::string env;
        int code;
    } cases[] = {
        {"no driver asked for", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", 1},
        {"an empty driver", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=", 1},
        {"the offscreen driver asked for", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // A script file, so that even the window runner plays it and stops; a hard limit in case
        // it does not.
        std::ofstream(dir.path + "/script.txt") << "state\nquit\n";
        GameRun run = RunGame("--data-dir '" + dir.path + "/data' --script '" + dir.path + "/script.txt'", "",
                              "timeout -s KILL 60 " + c.env);
        if (run.err.find("this build has no window") != std::string::npos) GTEST_SKIP() << "no desktop backend";
        SKIP_WITHOUT_VIDEO_DRIVER(c.code == 0 && run.code != 0 && NoVideoDriver(run.err), run.Report());
        EXPECT_EQ(run.code, c.code) << run.Report();
        if (c.code == 1) {
            EXPECT_NE(run.err.find("--headless or --offscreen"), std::string::npos) << run.Report();
            EXPECT_EQ(run.lines.size(), 0u) << "the script ran: " << run.out;
        } else {
            EXPECT_EQ(run.lines.size(), 1u) << run.Report();
        }
    }
}

// A screenshot that cannot be written whole (here a limit on file sizes, as a full disk would)
// is reported as failed, and the picture already there stays as it was.
TEST_F(DesktopEndToEnd, AScreenshotThatFailsToWriteIsReportedAndKeepsTheOldPicture) {
    SKIP_WITHOUT_VIDEO_DRIVER(!OffscreenAvailable(), skipWhy);
    struct Case {
        const char* what;
        std::string limit;  // shell commands run before the game
        int code;
    } cases[] = {
        {"room for the picture", "", 0},
        // The size limit stops writes with an error instead of a signal once that is ignored.
        {"no room for the picture", "trap '' XFSZ; ulimit -f 40;", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir run;
        const std::string shot = run.path + "/shot.png";
        std::ofstream(shot) << "the old picture";
        GameRun r = RunGame("--offscreen --data-dir '" + DataDir(c.what) + "'",
                            "frames 2\nscreenshot " + shot + "\nstate\n", c.limit);
        EXPECT_EQ(r.code, c.code) << r.Report();
        Png png;
        if (c.code == 0) {
            EXPECT_TRUE(png.Load(shot)) << "not a PNG";
            EXPECT_EQ(png.w, 1080);
            EXPECT_EQ(r.lines.size(), 1u);
        } else {
            EXPECT_NE(r.err.find("line 2: screenshot failed: "), std::string::npos) << r.Report();
            const std::string kept = driver::ReadAll(shot);
            EXPECT_TRUE(kept == "the old picture") << kept.size() << " bytes of something else";
            EXPECT_EQ(r.lines.size(), 0u) << "the run went on after the failure";
        }
        for (auto& e : std::filesystem::directory_iterator(run.path))
            EXPECT_EQ(e.path().filename().string().find("shot.png."), std::string::npos) << e.path();
    }
}

}  // namespace

namespace {

// The four squares of a theme card's preview meet edge to edge: on the renderer no pixel
// along their seams lets the light card show through between them.
TEST_F(DesktopEndToEnd, ThemeCardPreviewSquaresMeetWithoutASeam) {
    SKIP_WITHOUT_VIDEO_DRIVER(!OffscreenAvailable(), skipWhy);
    // The cards take their colours when the panel first shows.
    engine().Find("ThemePanel")->SetActive(true);
    Frames(1);
    const std::string shot = gameDir.path + "/themes.png";
    // A size whose scale puts the seams between pixels.
    const Vec2 window{720, 1280};
    GameRun run = RunGame("--offscreen --window 720x1280 --data-dir '" + DataDir("themes") + "'",
                          "wait 1\ntap HomePanel/Theme\nwait 1.5\nscreenshot " + shot + "\n");
    ASSERT_EQ(run.code, 0) << run.Report();
    Png png;
    ASSERT_TRUE(png.Load(shot)) << "no screenshot at " << shot;
    ASSERT_EQ(png.w, int(window.x));

    SceneObject* preview = engine().Find("Theme0")->FindDescendant("Preview");
    const Canvas& canvas = *UIManager::I()->gameObject().GetComponent<Canvas>();
    auto pixelRect = [&](const char* name) {
        UiRect r;
        EXPECT_TRUE(UiRectOf(*preview->FindDescendant(name), window, r)) << name;
        Vec2 a = CanvasToPixel(canvas, {r.x, r.y + r.h}, window), b = CanvasToPixel(canvas, {r.x + r.w, r.y}, window);
        return std::pair<Vec2, Vec2>{a, b};  // top left, bottom right
    };
    auto colour = [&](const char* name) { return preview->FindDescendant(name)->GetComponent<Image>()->color; };
    // Each pixel near the seam shows one square's colour, the other's, or a mix of the two.
    auto between = [](Color p, Color a, Color b) {
        const float tol = 4.f / 255.f;
        auto in = [&](float v, float x, float y) { return v >= std::min(x, y) - tol && v <= std::max(x, y) + tol; };
        return in(p.r, a.r, b.r) && in(p.g, a.g, b.g) && in(p.b, a.b, b.b);
    };
    struct Seam {
        const char* first;
        const char* second;
        bool vertical;  // a vertical line between them (side by side)
    } seams[] = {{"LeftTop", "RightTop", true},
                 {"LeftDown", "RightDown", true},
                 {"LeftTop", "LeftDown", false},
                 {"RightTop", "RightDown", false}};
    for (const Seam& s : seams) {
        auto [a0, a1] = pixelRect(s.first);
        Color ca = colour(s.first), cb = colour(s.second);
        float at = s.vertical ? a1.x : a1.y;  // the first square's far edge
        for (float along = 0.25f; along < 0.8f; along += 0.25f) {
            float across = s.vertical ? a0.y + (a1.y - a0.y) * along : a0.x + (a1.x - a0.x) * along;
            for (int d = -2; d <= 1; ++d) {
                Vec2 p = s.vertical ? Vec2{std::floor(at) + float(d), across} : Vec2{across, std::floor(at) + float(d)};
                Color got = png.At(p);
                EXPECT_TRUE(between(got, ca, cb))
                    << s.first << " and " << s.second << " at pixel (" << p.x << ", " << p.y << "): " << Str(got)
                    << " is neither " << Str(ca) << " nor " << Str(cb);
            }
        }
    }
}

}  // namespace

// The start-up bench times launch to the first presented frame from one stderr line: it must
// come once, after the first frame only, on the clock the bench reads, and never unless asked.
TEST_F(DesktopEndToEnd, TheFirstFrameMarkComesOnceAndOnlyWhenAskedFor) {
    SKIP_WITHOUT_VIDEO_DRIVER(!OffscreenAvailable(), skipWhy);
    auto monotonic = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
    };
    const std::string mark = "first frame presented ";
    struct Case {
        const char* what;
        const char* env;
        int marks;
    } cases[] = {
        {"not asked", "env -u TESSALINE_FIRST_FRAME_MARK", 0},
        {"asked empty", "TESSALINE_FIRST_FRAME_MARK=", 0},
        {"asked", "TESSALINE_FIRST_FRAME_MARK=1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long long before = monotonic();
        GameRun run = RunGame("--offscreen --data-dir '" + DataDir("mark-" + std::to_string(&c - cases)) + "'",
                              "frames 3\nstate\nquit\n", c.env);
        const long long after = monotonic();
        ASSERT_EQ(run.code, 0) << run.Report();
        EXPECT_EQ(run.states.size(), 1u) << "the script's output is the game's alone: " << run.Report();
        std::istringstream err(run.err);
        int marks = 0;
        for (std::string line; std::getline(err, line);) {
            if (line.rfind(mark, 0) != 0) continue;
            ++marks;
            const long long at = std::stoll(line.substr(mark.size()));
            EXPECT_GT(at, before) << line;
            EXPECT_LT(at, after) << line;
        }
        EXPECT_EQ(marks, c.marks) << run.Report();
    }
}

// The renderers' programs are kept in the cache directory by the first start and taken by the
// next, which then shows the very same frame and log. A kept program that is damaged is compiled
// again with one error line naming the file; one kept for other sources is compiled again
// without a word. Either way the file is replaced by a whole one. (Few runs: each is long under
// the thread sanitizer.)
TEST_F(DesktopEndToEnd, KeptProgramsAreTakenAtTheNextStartAndDamagedOnesCompiledAgain) {
    SKIP_WITHOUT_VIDEO_DRIVER(!OffscreenAvailable(), skipWhy);
    namespace fs = std::filesystem;
    const std::string dir = DataDir("programs");
    const std::string cache = dir + "/cache/";
    auto shoot = [&](const std::string& png) {
        return RunGame("--offscreen --data-dir '" + dir + "'", "frames 1\nscreenshot " + dir + "/" + png + "\nquit\n");
    };
    auto inode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_ino : -1LL;
    };
    auto shaderLines = [](const std::string& err) {
        std::vector<std::string> found;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.find("Shaders:") != std::string::npos) found.push_back(line);
        return found;
    };
    const char* names[] = {"scene", "shadow", "ui"};

    GameRun first = shoot("first.png");
    ASSERT_EQ(first.code, 0) << first.Report();
    EXPECT_TRUE(shaderLines(first.err).empty()) << first.Report();
    std::map<std::string, long long> kept;
    for (const char* name : names) {
        const std::string file = cache + "program-" + name + ".bin";
        ASSERT_TRUE(fs::is_regular_file(file)) << file << " not kept:" << first.Report();
        kept[name] = inode(file);
    }
    const std::string picture = driver::ReadAll(dir + "/first.png");
    ASSERT_FALSE(picture.empty());

    GameRun second = shoot("second.png");
    ASSERT_EQ(second.code, 0) << second.Report();
    EXPECT_EQ(second.err, first.err) << "the same log lines, in the same order";
    EXPECT_EQ(driver::ReadAll(dir + "/second.png"), picture) << "the frame differs from the first start's";
    for (const char* name : names)
        EXPECT_EQ(inode(cache + "program-" + name + ".bin"), kept[name]) << name << " was compiled again";

    const std::string ui = cache + "program-ui.bin";
    const std::string whole = driver::ReadAll(ui);
    struct Case {
        const char* what;
        std::string content;
        bool damaged;
    } cases[] = {
        {"a byte changed",
         [&] {
             std::string s = whole;
             s[s.size() / 2] = char(s[s.size() / 2] ^ 0x20);
             return s;
         }(),
         true},
        {"kept for other sources", driver::ReadAll(cache + "program-scene.bin"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(ui, std::ios::binary | std::ios::trunc) << c.content;
        const long long planted = inode(ui);
        GameRun run = shoot("again.png");
        ASSERT_EQ(run.code, 0) << run.Report();
        EXPECT_EQ(driver::ReadAll(dir + "/again.png"), picture) << "the frame differs from the first start's";
        const std::vector<std::string> lines = shaderLines(run.err);
        if (c.damaged) {
            ASSERT_EQ(lines.size(), 1u) << run.Report();
            EXPECT_EQ(lines[0], "error: Shaders: the program kept in " + ui + " is damaged; compiled again");
        } else {
            EXPECT_TRUE(lines.empty()) << run.Report();
        }
        EXPECT_NE(inode(ui), planted) << "not replaced";
        EXPECT_EQ(driver::ReadAll(ui).size(), whole.size()) << "not replaced by a whole program";
    }
}
