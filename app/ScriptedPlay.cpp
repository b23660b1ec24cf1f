#include "app/ScriptedPlay.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "app/WindowSize.h"
#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "persistence/SaveData.h"
#include "platform/input/Clipboard.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Camera.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/TouchBox.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/OnlineBoard.h"
#include "platform/services/ShareSheet.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "ui/UIManager.h"

using json = nlohmann::ordered_json;

namespace {
// Any white space the C library knows separates words, and a line of nothing else is blank.
constexpr const char* kSpace = " \t\r\v\f\n";
// Every answer is valid UTF-8, whatever bytes a path or a label carried: a bad one becomes U+FFFD.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }
bool IsUtf8(const std::string& s) {
    try {
        (void)json(s).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}
std::vector<std::string> Words(const std::string& line) {
    std::istringstream ss(line);
    std::vector<std::string> w;
    for (std::string s; ss >> s;) w.push_back(s);
    return w;
}
bool ParseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
bool ParseInt(const std::string& s, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}
// A seed: any unsigned 64-bit number in plain digits, as the recorder writes them.
bool ParseSeed(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    out = uint64_t(v);
    return true;
}
// A day of frames or seconds is far more than any script needs: more is a typing error that would
// keep a script for hours.
constexpr int kFramesPerSecond = 60;
constexpr int kDay = 24 * 60 * 60;
constexpr long long kMostFrames = (long long)kDay * kFramesPerSecond;
// A screen's side, in pixels, as the window and the command line take it.
bool ScreenSide(long long pixels) { return pixels >= 1 && pixels <= WindowSize::kMax; }
// S, L and D save, load and delete the game: what follows is not play.
bool SavedGameKey(Key k) { return k == Key::S || k == Key::L || k == Key::D; }
json Arr(Vec3 v) { return json::array({v.x, v.y, v.z}); }
template <class F>
json Rows(F cell) {
    json rows = json::array();
    for (int r = 0; r < 8; ++r) {
        std::string s;
        for (int c = 0; c < 8; ++c) s += cell(r, c);
        rows.push_back(s);
    }
    return rows;
}
}  // namespace

int ScriptedPlay::Run(std::istream& in) {
    ScriptSource source(in);
    return Run(source);
}

int ScriptedPlay::Run(ScriptSource& source) {
    std::string line, error;
    int number = 0;
    source.stopped = stopped;
    while (!quit_) {
        ScriptSource::Got got = source.Next(line, number, error);
        if (got == ScriptSource::Got::Error) {
            err_ << error << std::endl;
            return 2;
        }
        if (got != ScriptSource::Got::Line) break;
        size_t first = line.find_first_not_of(kSpace);
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            Execute(line.substr(first, line.find_last_not_of(kSpace) + 1 - first));
        } catch (const BadInput& bad) {
            // The script's control characters reach the terminal as escapes, not as its sequences.
            err_ << "line " << number << ": " << Log::Escaped(bad.what) << std::endl;
            return 2;
        }
        out_.flush();
    }
    return 0;
}

void ScriptedPlay::Frame() { Frame(1.f / float(kFramesPerSecond)); }

void ScriptedPlay::Frame(float dt) {
    if (stopped && stopped()) quit_ = true;
    if (quit_) return;  // the app has quit: no frame after the one it quit in
    if (frame)
        frame(dt);
    else
        engine_.Frame(dt);
    // The game's own quit (the back key at home) ends the run as a closed window would.
    if (engine_.device.quitRequested) quit_ = true;
}

ScriptedPlay::Start ScriptedPlay::ReadStart(ScriptSource& source) {
    Start start;
    std::string line;
    for (size_t i = 0; source.Peek(i, line); ++i) {
        auto w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        long long a = 0, b = 0;
        uint64_t seed = 0;
        if (w[0] == "seed" && w.size() == 2 && ParseSeed(w[1], seed)) {
            start.seed = seed;
        } else if (w[0] == "screen" && w.size() == 3 && ParseInt(w[1], a) && ParseInt(w[2], b) && ScreenSide(a) &&
                   ScreenSide(b)) {
            start.screenW = int(a);
            start.screenH = int(b);
        } else if (w[0] == "pref" && w.size() == 3 && ParseInt(w[2], b) && b >= INT32_MIN && b <= INT32_MAX) {
            start.prefs.emplace_back(w[1], int(b));
        } else if (w[0] == "saved") {
            start.savedGame = true;
        } else if (w[0] == "deal") {
            continue;  // the saved game's record of its deal, written where the game reads it
        } else {
            break;  // the game begins
        }
    }
    return start;
}

// `type TEXT`: the rest of the line, or a JSON string (as the recorder writes it) for text
// with spaces at its ends or a line break; typed into the focused field at the next frame.
void ScriptedPlay::DoType(const Args& a) {
    std::string text = a.Text();
    if (text.empty()) a.Usage();
    if (text.front() == '"') {
        json parsed = json::parse(text, nullptr, false);
        if (!parsed.is_string()) throw BadInput{"not a JSON string: " + text};
        text = parsed.get<std::string>();
    }
    engine_.PushEvent(InputEvent::Typed(std::move(text)));
}

void ScriptedPlay::DoEvent(const Args& a) {
    const std::vector<std::string>& w = a.w;
    using T = InputEvent::Type;
    if (w.size() < 2) a.Usage();
    const std::string& what = w[1];
    if (what == "down" || what == "move" || what == "up") {
        if (w.size() != 4) a.Usage();
        float x, y;
        if (!ParseFloat(w[2], x) || !ParseFloat(w[3], y)) throw BadInput{"not a position: " + w[2] + " " + w[3]};
        // Positions are pixels of the screen the recording was made on; a replay on another
        // screen of the same shape lands on the same places.
        Vec2 screen = engine_.ScreenSize();
        if (declaredScreen_.x > 0 && declaredScreen_.y > 0) {
            x *= screen.x / declaredScreen_.x;
            y *= screen.y / declaredScreen_.y;
        }
        engine_.PushEvent(InputEvent::Pointer(what == "down"   ? T::PointerDown
                                              : what == "move" ? T::PointerMove
                                                               : T::PointerUp,
                                              {x, y}));
    } else if (what == "key") {
        if (w.size() != 3) a.Usage();
        Key key = Key::Back;
        if (!KeyByName(w[2], key)) throw BadInput{"unknown key: " + w[2]};
        if (SavedGameKey(key)) earned_ = false;  // a score that play did not make
        engine_.PushEvent(InputEvent::KeyDown(key));
    } else if ((what == "pause" || what == "resume") && w.size() == 2) {
        engine_.PushEvent(InputEvent::Paused(what == "pause"));
    } else if (what == "focus" && w.size() == 3 && (w[2] == "lost" || w[2] == "gained")) {
        engine_.PushEvent(InputEvent::Focused(w[2] == "gained"));
    } else {
        a.Usage();
    }
}

// The point lies on the ground plane, at height 0, so a script can name places on the board
// without knowing the camera or the screen size.
Vec2 ScriptedPlay::GroundToPixel(float x, float z) {
    if (!engine_.mainCamera) throw BadInput{"the scene has no camera"};
    return engine_.mainCamera->WorldToScreenPoint({x, 0, z}, engine_.ScreenSize());
}

// Remembers the pixel, since `up` names no place of its own, and runs one frame so that the event
// is taken in before the next command. Every press, move or release made this way therefore costs
// a sixtieth of a second of game time.
void ScriptedPlay::Pointer(InputEvent::Type type, Vec2 pixel) {
    pointer_ = pixel;
    engine_.PushEvent(InputEvent::Pointer(type, pixel));
    Frame();
}

Vec2 ScriptedPlay::PiecePixel(const std::string& name) {
    GamePlay* gp = GamePlay::Find();
    SceneObject* piece = nullptr;
    if (gp)
        for (SceneObject* p : gp->blockQList)
            if (p->name == name) piece = p;
    if (!piece) throw BadInput{"no queued piece named " + name};
    auto* box = piece->GetComponent<TouchBox>();
    Vec3 centre = piece->TransformPoint(box ? box->center : Vec3{});
    if (!engine_.mainCamera) throw BadInput{"the scene has no camera"};
    return engine_.mainCamera->WorldToScreenPoint(centre, engine_.ScreenSize());
}

// Gives the pixel at the middle of a button, and refuses one that is hidden or on no canvas,
// because a press there could not mean that button. Whether something else covers it is not
// checked.
Vec2 ScriptedPlay::ButtonPixel(const std::string& path) {
    SceneObject* obj = Resolve(path);
    if (!obj->GetComponent<Button>()) throw BadInput{"no button at " + path};
    if (!obj->ActiveInHierarchy()) throw BadInput{"the button at " + path + " is not showing"};
    Vec2 screen = engine_.ScreenSize();
    UiRect rect;
    auto* canvas = obj->GetComponentInParent<Canvas>();
    if (!canvas || !UiRectOf(*obj, screen, rect)) throw BadInput{"the button at " + path + " is on no canvas"};
    // The rectangle is in the canvas's own units, while pointer events carry screen pixels.
    return CanvasToPixel(*canvas, rect.Center(), screen);
}

// Walks a path such as "A/B": the engine finds the first name, and each later one is looked for
// below the object found so far. Empty parts are dropped, so "/A//B/" means the same. It throws
// instead of returning null, which is why the callers use the result unchecked.
SceneObject* ScriptedPlay::Resolve(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    for (std::string p; std::getline(ss, p, '/');)
        if (!p.empty()) parts.push_back(p);
    if (parts.empty()) throw BadInput{"empty path"};
    SceneObject* obj = engine_.Find(parts[0]);
    for (size_t i = 1; obj && i < parts.size(); ++i) obj = obj->FindDescendant(parts[i]);
    if (!obj) throw BadInput{"no scene object at " + path};
    return obj;
}

// The keys depend on the object. A mesh renderer comes before an image, so an object with both
// reports the mesh's colour; a mesh without a material gives a null material and no colour at all.
// `text` appears only beside a label.
std::string ScriptedPlay::Inspect(SceneObject& o) {
    json j;
    j["active"] = o.ActiveInHierarchy();
    j["name"] = o.name;
    j["position"] = Arr(o.WorldPosition());
    j["localPosition"] = Arr(o.localPosition);
    j["localScale"] = Arr(o.localScale);
    j["children"] = o.childCount();
    if (auto* mr = o.GetComponent<MeshRenderer>()) {
        j["material"] = mr->material ? json(mr->material->name) : json(nullptr);
        if (mr->material) {
            Color c = mr->material->color;
            j["color"] = json::array({c.r, c.g, c.b, c.a});
        }
    } else if (auto* img = o.GetComponent<Image>()) {
        j["color"] = json::array({img->color.r, img->color.g, img->color.b, img->color.a});
    }
    if (auto* label = o.GetComponent<Label>()) j["text"] = label->text;
    return Dump(j);
}

std::string ScriptedPlay::Leaderboard() {
    json j;
    auto* local = dynamic_cast<LocalGameServices*>(engine_.services.gameServices.get());
    std::optional<Standings> s = local ? local->Read() : std::nullopt;
    j["player"] = local ? json(local->player()) : json(nullptr);
    j["signedIn"] = engine_.services.gameServices->IsAuthenticated();
    json players = json::array();
    long long played = 0;
    if (s)
        for (const LeaderboardEntry& p : s->players)
            players.push_back({{"player", p.player}, {"best", p.best}, {"date", p.date}, {"reports", p.reports}});
    // The local player's own row, also when they rank below the players shown.
    if (s && s->local) played = s->local->reports;
    j["players"] = players;
    json history = json::array();
    if (s)
        for (const LeaderboardRecord& r : s->history) history.push_back({{"score", r.score}, {"date", r.date}});
    j["records"] = history;
    j["gamesPlayed"] = played;
    // The online board as the player stands on it; null when no service is configured.
    j["online"] = nullptr;
    if (engine_.services.onlineBoard) {
        OnlineState o = engine_.services.onlineBoard->State();
        json rank = json::object();
        const char* boards[] = {"day", "week", "all"};  // by BoardSpan
        for (size_t i = 0; i < o.rank.size(); ++i) rank[boards[i]] = o.rank[i] ? json(*o.rank[i]) : json(nullptr);
        j["online"] = {{"address", o.address}, {"joined", o.joined}, {"name", o.joined ? json(o.name) : json(nullptr)},
                       {"rank", rank},         {"queued", o.queued}, {"reachable", o.reachable}};
    }
    return Dump(j);
}

// Both observers hold `this`, so the engine must outlive this object, and the destructor has to
// take them away. Setting them replaces any observer that was there before.
ScriptedPlay::ScriptedPlay(Engine& engine, std::ostream& out, std::ostream& err)
    : engine_(engine), out_(out), err_(err) {
    engine_.audio.observer = [this](const Mixer::Played& p) {
        // Drops the oldest entry once the list is full, so a long script that never asks for
        // `state` can't grow it without limit. A late `state` then shows only the latest
        // kMaxRecords entries.
        if (heard_.size() == kMaxRecords) heard_.pop_front();
        heard_.push_back(p);
    };
    engine_.device.vibrationObserver = [this](int ms) {
        if (felt_.size() == kMaxRecords) felt_.pop_front();
        felt_.push_back(ms);
    };
}

ScriptedPlay::~ScriptedPlay() {
    engine_.audio.observer = nullptr;
    engine_.device.vibrationObserver = nullptr;
}

std::string ScriptedPlay::State() {
    json j;
    GamePlay* gp = GamePlay::Find();
    UIManager* ui = UIManager::Find();
    if (gp) {
        j["board"] = Rows([&](int r, int c) { return char('0' + gp->gamePlayBoard[r][c]); });
        j["preview"] = Rows([&](int r, int c) { return char('0' + gp->gamePlayBoard2[r][c]); });
        j["cubes"] = Rows([&](int r, int c) {
            SceneObject* cube = gp->CubeOf(r, c);
            return cube && cube->ActiveInHierarchy() ? '1' : '0';
        });
        j["shadows"] = Rows([&](int r, int c) {
            SceneObject* s = gp->shadowBoard[r][c];
            return s && s->ActiveInHierarchy() ? '1' : '0';
        });
        json queue = json::array();
        for (SceneObject* piece : gp->blockQList) {
            auto* seter = piece->GetComponent<BlockSeter>();
            json q;
            q["name"] = piece->name;
            q["blockType"] = seter ? int(seter->blockType) : -1;
            q["blockIndex"] = seter ? seter->blockIndex : -1;
            q["cubes"] = piece->childCount();
            bool placeable = true;
            if (SceneObject* first = piece->GetChild(0))
                if (auto* mr = first->GetComponent<MeshRenderer>())
                    placeable = !(mr->material && mr->material == gp->notPlacedMaterial);
            q["placeable"] = placeable;
            q["localPosition"] = Arr(piece->localPosition);
            q["localScale"] = Arr(piece->localScale);
            queue.push_back(q);
        }
        j["queue"] = queue;
        BlockMoveMent* held = BlockMoveMent::curentBlockMoveMent;
        j["held"] = held ? json(held->gameObject().name) : json(nullptr);
    }
    j["score"] = ui ? ui->score : 0;
    j["highScore"] = engine_.prefs.GetInt("HighScore", 0);
    j["theme"] = engine_.prefs.GetInt("CurentTheme", 0);
    j["isGameOver"] = gp ? gp->isGameOver : false;
    j["gameType"] = gp ? GameTypeName(gp->gameType) : "RealGame";
    j["tutorialStep"] = GamePlay::count;
    j["tutorialMessage"] = gp && gp->tutorialMessageText ? json(gp->tutorialMessageText->text) : json(nullptr);
    json panels = json::array();
    if (ui)
        for (SceneObject* p : ui->allPanels)
            if (p && p->ActiveInHierarchy()) panels.push_back(p->name);
    j["panels"] = panels;
    // The effects and vibrations since the previous state; the music is left out.
    json sounds = json::array();
    for (const Mixer::Played& p : heard_)
        if (p.clip != "Music") sounds.push_back(p.audible ? p.clip : p.clip + " (muted)");
    heard_.clear();
    j["sounds"] = sounds;
    j["vibrations"] = json(std::vector<int>(felt_.begin(), felt_.end()));
    felt_.clear();
    return Dump(j);
}

// The run's commands: the name, the usage line a bad use prints, and the handler. A command that
// may start a recording (before the game's first frame) says so.
const ScriptedPlay::Command ScriptedPlay::kCommands[] = {
    {"frames", "frames N", &ScriptedPlay::DoFrames},
    {"wait", "wait S", &ScriptedPlay::DoWait},
    {"settle", "settle [S]", &ScriptedPlay::DoSettle},
    {"down", "down X Z | down piece NAME", &ScriptedPlay::DoDown},
    {"move", "move X Z", &ScriptedPlay::DoMove},
    {"up", "up", &ScriptedPlay::DoUp},
    {"key", "key NAME (back, s, l, d, tab, shift+tab, enter, space, up, down, left, right, 1, 2, 3, backspace, paste)",
     &ScriptedPlay::DoKey},
    {"step", "step DT", &ScriptedPlay::DoStep},
    {"event", "event down|move|up X Y | event key NAME | event pause|resume | event focus lost|gained",
     &ScriptedPlay::DoEvent},
    {"type", "type TEXT | type \"JSON STRING\"", &ScriptedPlay::DoType},
    {"seed", "seed N", &ScriptedPlay::DoSeed, true},
    {"screen", "screen W H", &ScriptedPlay::DoScreen, true},
    {"saved", "saved TEXT", &ScriptedPlay::DoSaved, true},
    {"deal", "deal TEXT", &ScriptedPlay::DoDeal, true},
    {"tap", "tap PATH", &ScriptedPlay::DoTap},
    {"pause", "pause", &ScriptedPlay::DoPause},
    {"resume", "resume", &ScriptedPlay::DoPause},
    {"focus", "focus lost|gained", &ScriptedPlay::DoFocus},
    {"pref", "pref KEY VALUE", &ScriptedPlay::DoPref, true},
    {"leaderboard", "leaderboard", &ScriptedPlay::DoLeaderboard},
    {"clipboard", "clipboard", &ScriptedPlay::DoClipboard},
    {"state", "state", &ScriptedPlay::DoState},
    {"log", "log", &ScriptedPlay::DoLog},
    {"inspect", "inspect PATH", &ScriptedPlay::DoInspect},
    {"text", "text PATH", &ScriptedPlay::DoText},
    {"screenshot", "screenshot FILE", &ScriptedPlay::DoScreenshot},
    {"where", "where X Z | where piece NAME | where PATH", &ScriptedPlay::DoWhere},
    {"quit", "quit", &ScriptedPlay::DoQuit},
};

std::vector<std::string> ScriptedPlay::CommandNames() {
    std::vector<std::string> names;
    for (const Command& c : kCommands) names.push_back(c.name);
    return names;
}

const ScriptedPlay::Command* ScriptedPlay::Find(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

void ScriptedPlay::Args::Usage() const { throw BadInput{std::string("usage: ") + command.usage}; }

void ScriptedPlay::Args::Need(size_t n) const {
    if (w.size() != n + 1) Usage();
}

float ScriptedPlay::Args::Number(size_t i) const {
    float f;
    if (!ParseFloat(w[i], f)) throw BadInput{"not a number: " + w[i]};
    return f;
}

std::string ScriptedPlay::Args::Path() const {
    if (w.size() < 2) Usage();
    return line.substr(line.find(w[1]));
}

std::string ScriptedPlay::Args::Text() const {
    size_t at = line.find_first_not_of(" \t", std::string_view(command.name).size());
    return at == std::string::npos ? "" : line.substr(at);
}

void ScriptedPlay::Execute(const std::string& line) {
    auto w = Words(line);
    if (w.empty()) return;
    const Command* command = Find(w[0]);
    if (!command || !command->start) started_ = true;
    if (!command) throw BadInput{"unknown command: " + w[0]};
    (this->*command->run)(Args{line, w, *command});
}

void ScriptedPlay::DoFrames(const Args& a) {
    a.Need(1);
    long long n;
    if (!ParseInt(a.w[1], n) || n < 0) throw BadInput{"not a frame count: " + a.w[1]};
    if (n > kMostFrames)
        throw BadInput{"not a frame count: " + a.w[1] + " frames is more than a day (" + std::to_string(kMostFrames) +
                       ")"};
    for (long long i = 0; i < n && !quit_; ++i) Frame();
}

void ScriptedPlay::DoWait(const Args& a) {
    a.Need(1);
    float s = a.Number(1);
    if (s < 0) throw BadInput{"not a duration: " + a.w[1]};
    if (s > float(kDay))
        throw BadInput{"not a duration: " + a.w[1] + " seconds is more than a day (" + std::to_string(kDay) + ")"};
    double until = engine_.time + s;
    while (!quit_ && engine_.time + 1e-6 < until) Frame();
}

void ScriptedPlay::DoSettle(const Args& a) {
    // The service answers in real time while the game's clocks stand: frames of no time hand
    // over its answers and move nothing else, so a script runs the same however long they take.
    float s = 15;
    if (a.w.size() > 2) a.Usage();
    if (a.w.size() == 2) s = a.Number(1);
    if (s < 0) throw BadInput{"not a duration: " + a.w[1]};
    if (s > float(kDay))
        throw BadInput{"not a duration: " + a.w[1] + " seconds is more than a day (" + std::to_string(kDay) + ")"};
    auto busy = [this] { return engine_.services.onlineBoard && engine_.services.onlineBoard->State().busy; };
    Frame(0);  // answers already in hand
#ifndef __EMSCRIPTEN__
    // A page cannot wait inside a command: its answers come only once the command has returned.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (!quit_ && busy() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame(0);
    }
#endif
    out_ << Dump(json{{"settled", !busy()}}) << "\n";
}

void ScriptedPlay::DoDown(const Args& a) {
    if (a.w.size() == 3 && a.w[1] == "piece") {
        Pointer(InputEvent::Type::PointerDown, PiecePixel(a.w[2]));
    } else {
        a.Need(2);
        Pointer(InputEvent::Type::PointerDown, GroundToPixel(a.Number(1), a.Number(2)));
    }
}

void ScriptedPlay::DoMove(const Args& a) {
    a.Need(2);
    Pointer(InputEvent::Type::PointerMove, GroundToPixel(a.Number(1), a.Number(2)));
}

void ScriptedPlay::DoUp(const Args& a) {
    a.Need(0);
    Pointer(InputEvent::Type::PointerUp, pointer_);
}

void ScriptedPlay::DoKey(const Args& a) {
    a.Need(1);
    Key k;
    if (!KeyByName(a.w[1], k)) throw BadInput{"unknown key: " + a.w[1]};
    if (SavedGameKey(k)) earned_ = false;
    engine_.PushEvent(InputEvent::KeyDown(k));
}

void ScriptedPlay::DoStep(const Args& a) {
    a.Need(1);
    float dt = a.Number(1);
    if (dt < 0) throw BadInput{"not a duration: " + a.w[1]};
    Frame(dt);
}

void ScriptedPlay::DoSeed(const Args& a) {
    a.Need(1);
    uint64_t n;
    if (!ParseSeed(a.w[1], n)) throw BadInput{"not a seed: " + a.w[1]};
    engine_.random.Seed(n);
}

void ScriptedPlay::DoScreen(const Args& a) {
    a.Need(2);
    long long sw, sh;
    if (!ParseInt(a.w[1], sw) || !ParseInt(a.w[2], sh) || !ScreenSide(sw) || !ScreenSide(sh))
        throw BadInput{"not a screen size: " + a.w[1] + " " + a.w[2]};
    declaredScreen_ = {float(sw), float(sh)};
    if (resize) resize(int(sw), int(sh));
}

void ScriptedPlay::DoSaved(const Args& a) {
    // The saved game a recording began with, as the file holds it: one line of JSON.
    SaveData* save = SaveData::I();
    if (!save) throw BadInput{"the scene has no saved game"};
    std::string why;
    if (!Files::WriteAtomic(save->FilePath(), a.Text(), &why)) throw BadInput{"cannot write the saved game: " + why};
    earned_ = false;  // the game goes on from a board that play did not fill
}

void ScriptedPlay::DoDeal(const Args& a) {
    // The record of the saved game's deal, as the file beside it holds it: one line of JSON.
    SaveData* save = SaveData::I();
    if (!save) throw BadInput{"the scene has no saved game"};
    std::string why;
    if (!Files::WriteAtomic(save->DealFilePath(), a.Text(), &why)) throw BadInput{"cannot write the deal: " + why};
}

void ScriptedPlay::DoTap(const Args& a) {
    // A press and a release on its centre, as a finger would: whatever lies over it takes the press.
    Vec2 centre = ButtonPixel(a.Path());
    Pointer(InputEvent::Type::PointerDown, centre);
    Pointer(InputEvent::Type::PointerUp, centre);
}

void ScriptedPlay::DoPause(const Args& a) {
    a.Need(0);
    engine_.Dispatch(InputEvent::Paused(a.w[0] == "pause"));
}

void ScriptedPlay::DoFocus(const Args& a) {
    a.Need(1);
    if (a.w[1] != "lost" && a.w[1] != "gained") a.Usage();
    engine_.Dispatch(InputEvent::Focused(a.w[1] != "lost"));
}

void ScriptedPlay::DoPref(const Args& a) {
    a.Need(2);
    if (!IsUtf8(a.w[1])) throw BadInput{"not a UTF-8 key: " + Dump(json(a.w[1]))};
    long long v;
    if (!ParseInt(a.w[2], v) || v < INT32_MIN || v > INT32_MAX) throw BadInput{"not an integer: " + a.w[2]};
    engine_.prefs.SetInt(a.w[1], int(v));
    if (started_) earned_ = false;  // a best score, a tutorial or a theme set by hand
    if (record) record("pref " + a.w[1] + " " + std::to_string(v));
}

void ScriptedPlay::DoLeaderboard(const Args& a) {
    a.Need(0);
    out_ << Leaderboard() << "\n";
}

void ScriptedPlay::DoClipboard(const Args& a) {
    a.Need(0);
    out_ << Dump(json(engine_.services.clipboard->GetText())) << "\n";
}

void ScriptedPlay::DoState(const Args& a) {
    a.Need(0);
    out_ << State() << "\n";
}

void ScriptedPlay::DoLog(const Args& a) {
    a.Need(0);
    json lines = json::array();
    engine_.log.ReadNew([&](const Log::Entry& e) {
        lines.push_back(std::string(e.level == Log::Level::Error ? "error: " : "info: ").append(e.text));
    });
    out_ << Dump(lines) << "\n";
}

void ScriptedPlay::DoInspect(const Args& a) { out_ << Inspect(*Resolve(a.Path())) << "\n"; }

void ScriptedPlay::DoText(const Args& a) {
    SceneObject* obj = Resolve(a.Path());
    auto* label = obj->GetComponent<Label>();
    if (!label) throw BadInput{"no label at " + a.w[1]};
    out_ << Dump(json(label->text)) << "\n";
}

void ScriptedPlay::DoScreenshot(const Args& a) {
    a.Need(1);
    const std::string& file = a.w[1];
    if (!screenshot) throw BadInput{"screenshots need the renderer: run with --offscreen or in a window"};
    // A device, a pipe or a directory at that name is left as it is: the picture would replace it.
    std::error_code ec;
    std::filesystem::file_status target = std::filesystem::status(file, ec);
    if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target))
        throw BadInput{"screenshot failed: " + file + " is not a regular file"};
    std::string error;
    bool taken = false;
    try {
        taken = screenshot(file, error);
    } catch (const std::bad_alloc&) {
        // A frame of many thousand pixels a side needs several copies of itself in memory.
        throw BadInput{"screenshot failed: not enough memory for a picture of the frame"};
    }
    if (!taken) throw BadInput{"screenshot failed: " + error};
}

void ScriptedPlay::DoWhere(const Args& a) {
    // Where a press would go, for a player outside the script (a browser's real mouse).
    Vec2 p;
    float x, z;
    if (a.w.size() == 3 && a.w[1] == "piece")
        p = PiecePixel(a.w[2]);
    else if (a.w.size() == 3 && ParseFloat(a.w[1], x) && ParseFloat(a.w[2], z))
        p = GroundToPixel(x, z);
    else
        p = ButtonPixel(a.Path());
    out_ << Dump(json{{"x", p.x}, {"y", p.y}}) << "\n";
}

void ScriptedPlay::DoQuit(const Args& a) {
    a.Need(0);
    quit_ = true;
}
