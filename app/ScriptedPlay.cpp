#include "app/ScriptedPlay.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "persistence/SaveData.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/LocalGameServices.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/ShareSheet.h"
#include "platform/TouchBox.h"
#include "platform/Ui.h"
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

void ScriptedPlay::Frame() { Frame(1.f / 60.f); }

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

bool ScriptedPlay::IsStartCommand(const std::string& command) {
    return command == "seed" || command == "screen" || command == "pref" || command == "saved" || command == "deal";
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
        } else if (w[0] == "screen" && w.size() == 3 && ParseInt(w[1], a) && ParseInt(w[2], b) && a > 0 && b > 0 &&
                   a <= 16384 && b <= 16384) {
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

void ScriptedPlay::Event(const std::vector<std::string>& w) {
    using T = InputEvent::Type;
    auto usage = [] {
        return BadInput{
            "usage: event down|move|up X Y | event key NAME | event pause|resume | "
            "event focus lost|gained"};
    };
    if (w.size() < 2) throw usage();
    const std::string& what = w[1];
    if (what == "down" || what == "move" || what == "up") {
        if (w.size() != 4) throw usage();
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
        if (w.size() != 3) throw usage();
        Key key = Key::Back;
        if (!KeyByName(w[2], key)) throw BadInput{"unknown key: " + w[2]};
        if (SavedGameKey(key)) earned_ = false;  // a score that play did not make
        engine_.PushEvent(InputEvent::KeyDown(key));
    } else if ((what == "pause" || what == "resume") && w.size() == 2) {
        engine_.PushEvent(InputEvent::Paused(what == "pause"));
    } else if (what == "focus" && w.size() == 3 && (w[2] == "lost" || w[2] == "gained")) {
        engine_.PushEvent(InputEvent::Focused(w[2] == "gained"));
    } else {
        throw usage();
    }
}

Vec2 ScriptedPlay::GroundToPixel(float x, float z) {
    if (!engine_.mainCamera) throw BadInput{"the scene has no camera"};
    return engine_.mainCamera->WorldToScreenPoint({x, 0, z}, engine_.ScreenSize());
}

void ScriptedPlay::Pointer(InputEvent::Type type, Vec2 pixel) {
    pointer_ = pixel;
    engine_.PushEvent(InputEvent::Pointer(type, pixel));
    Frame();
}

Vec2 ScriptedPlay::PiecePixel(const std::string& name) {
    GamePlay* gp = GamePlay::_instance;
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

Vec2 ScriptedPlay::ButtonPixel(const std::string& path) {
    SceneObject* obj = Resolve(path);
    if (!obj->GetComponent<Button>()) throw BadInput{"no button at " + path};
    if (!obj->ActiveInHierarchy()) throw BadInput{"the button at " + path + " is not showing"};
    Vec2 screen = engine_.ScreenSize();
    UiRect rect;
    auto* canvas = obj->GetComponentInParent<Canvas>();
    if (!canvas || !UiRectOf(*obj, screen, rect)) throw BadInput{"the button at " + path + " is on no canvas"};
    return CanvasToPixel(*canvas, rect.Center(), screen);
}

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
    return Dump(j);
}

ScriptedPlay::ScriptedPlay(Engine& engine, std::ostream& out, std::ostream& err)
    : engine_(engine), out_(out), err_(err) {
    engine_.audio.observer = [this](const Mixer::Played& p) {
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
    GamePlay* gp = GamePlay::_instance;
    UIManager* ui = UIManager::instance;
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

void ScriptedPlay::Execute(const std::string& line) {
    auto w = Words(line);
    if (w.empty()) return;
    const std::string& cmd = w[0];
    if (!IsStartCommand(cmd)) started_ = true;
    auto need = [&](size_t n, const char* usage) {
        if (w.size() != n + 1) throw BadInput{std::string("usage: ") + usage};
    };
    auto number = [&](size_t i) {
        float f;
        if (!ParseFloat(w[i], f)) throw BadInput{"not a number: " + w[i]};
        return f;
    };
    if (cmd == "frames") {
        need(1, "frames N");
        long long n;
        if (!ParseInt(w[1], n) || n < 0) throw BadInput{"not a frame count: " + w[1]};
        // A day of frames, as for `wait`: more is a typing error that would keep a script for hours.
        constexpr long long kMostFrames = 24 * 60 * 60 * 60;
        if (n > kMostFrames)
            throw BadInput{"not a frame count: " + w[1] + " frames is more than a day (" + std::to_string(kMostFrames) +
                           ")"};
        for (long long i = 0; i < n && !quit_; ++i) Frame();
    } else if (cmd == "wait") {
        need(1, "wait S");
        float s = number(1);
        if (s < 0) throw BadInput{"not a duration: " + w[1]};
        // A day of frames is far more than any script needs; more is a typing error that would never end.
        constexpr float kLongestWait = 24 * 60 * 60;
        if (s > kLongestWait) throw BadInput{"not a duration: " + w[1] + " seconds is more than a day (86400)"};
        double until = engine_.time + s;
        while (!quit_ && engine_.time + 1e-6 < until) Frame();
    } else if (cmd == "down") {
        if (w.size() == 3 && w[1] == "piece") {
            Pointer(InputEvent::Type::PointerDown, PiecePixel(w[2]));
        } else {
            need(2, "down X Z | down piece NAME");
            Pointer(InputEvent::Type::PointerDown, GroundToPixel(number(1), number(2)));
        }
    } else if (cmd == "move") {
        need(2, "move X Z");
        Pointer(InputEvent::Type::PointerMove, GroundToPixel(number(1), number(2)));
    } else if (cmd == "up") {
        need(0, "up");
        Pointer(InputEvent::Type::PointerUp, pointer_);
    } else if (cmd == "key") {
        need(1, "key NAME (back, s, l, d, tab, shift+tab, enter, space, up, down, left, right, 1, 2, 3, backspace)");
        Key k;
        if (!KeyByName(w[1], k)) throw BadInput{"unknown key: " + w[1]};
        if (SavedGameKey(k)) earned_ = false;
        engine_.PushEvent(InputEvent::KeyDown(k));
    } else if (cmd == "step") {
        need(1, "step DT");
        float dt = number(1);
        if (dt < 0) throw BadInput{"not a duration: " + w[1]};
        Frame(dt);
    } else if (cmd == "event") {
        Event(w);
    } else if (cmd == "seed") {
        need(1, "seed N");
        uint64_t n;
        if (!ParseSeed(w[1], n)) throw BadInput{"not a seed: " + w[1]};
        engine_.random.Seed(n);
    } else if (cmd == "screen") {
        need(2, "screen W H");
        long long sw, sh;
        if (!ParseInt(w[1], sw) || !ParseInt(w[2], sh) || sw < 1 || sh < 1 || sw > 16384 || sh > 16384)
            throw BadInput{"not a screen size: " + w[1] + " " + w[2]};
        declaredScreen_ = {float(sw), float(sh)};
        if (resize) resize(int(sw), int(sh));
    } else if (cmd == "saved") {
        // The saved game a recording began with, as the file holds it: one line of JSON.
        SaveData* save = SaveData::I();
        if (!save) throw BadInput{"the scene has no saved game"};
        size_t at = line.find_first_not_of(" \t", 5);
        std::string text = at == std::string::npos ? "" : line.substr(at);
        std::string why;
        if (!Files::WriteAtomic(save->FilePath(), text, &why)) throw BadInput{"cannot write the saved game: " + why};
        earned_ = false;  // the game goes on from a board that play did not fill
    } else if (cmd == "deal") {
        // The record of the saved game's deal, as the file beside it holds it: one line of JSON.
        SaveData* save = SaveData::I();
        if (!save) throw BadInput{"the scene has no saved game"};
        size_t at = line.find_first_not_of(" \t", 4);
        std::string text = at == std::string::npos ? "" : line.substr(at);
        std::string why;
        if (!Files::WriteAtomic(save->DealFilePath(), text, &why)) throw BadInput{"cannot write the deal: " + why};
    } else if (cmd == "tap") {
        if (w.size() < 2) throw BadInput{"usage: tap PATH"};
        std::string path = line.substr(line.find(w[1]));
        // A press and a release on its centre, as a finger would: whatever lies over it takes the press.
        Vec2 centre = ButtonPixel(path);
        Pointer(InputEvent::Type::PointerDown, centre);
        Pointer(InputEvent::Type::PointerUp, centre);
    } else if (cmd == "pause" || cmd == "resume") {
        need(0, cmd.c_str());
        engine_.Dispatch(InputEvent::Paused(cmd == "pause"));
    } else if (cmd == "focus") {
        need(1, "focus lost|gained");
        if (w[1] != "lost" && w[1] != "gained") throw BadInput{"usage: focus lost|gained"};
        engine_.Dispatch(InputEvent::Focused(w[1] != "lost"));
    } else if (cmd == "pref") {
        need(2, "pref KEY VALUE");
        if (!IsUtf8(w[1])) throw BadInput{"not a UTF-8 key: " + Dump(json(w[1]))};
        long long v;
        if (!ParseInt(w[2], v) || v < INT32_MIN || v > INT32_MAX) throw BadInput{"not an integer: " + w[2]};
        engine_.prefs.SetInt(w[1], int(v));
        if (started_) earned_ = false;  // a best score, a tutorial or a theme set by hand
        if (record) record("pref " + w[1] + " " + std::to_string(v));
    } else if (cmd == "leaderboard") {
        need(0, "leaderboard");
        out_ << Leaderboard() << "\n";
    } else if (cmd == "clipboard") {
        need(0, "clipboard");
        out_ << Dump(json(engine_.services.clipboard->GetText())) << "\n";
    } else if (cmd == "state") {
        need(0, "state");
        out_ << State() << "\n";
    } else if (cmd == "log") {
        need(0, "log");
        json lines = json::array();
        engine_.log.ReadNew([&](const Log::Entry& e) {
            lines.push_back(std::string(e.level == Log::Level::Error ? "error: " : "info: ").append(e.text));
        });
        out_ << Dump(lines) << "\n";
    } else if (cmd == "inspect") {
        if (w.size() < 2) throw BadInput{"usage: inspect PATH"};
        out_ << Inspect(*Resolve(line.substr(line.find(w[1])))) << "\n";
    } else if (cmd == "text") {
        if (w.size() < 2) throw BadInput{"usage: text PATH"};
        SceneObject* obj = Resolve(line.substr(line.find(w[1])));
        auto* label = obj->GetComponent<Label>();
        if (!label) throw BadInput{"no label at " + w[1]};
        out_ << Dump(json(label->text)) << "\n";
    } else if (cmd == "screenshot") {
        need(1, "screenshot FILE");
        if (!screenshot) throw BadInput{"screenshots need the renderer: run with --offscreen or in a window"};
        // A device, a pipe or a directory at that name is left as it is: the picture would replace it.
        std::error_code ec;
        std::filesystem::file_status target = std::filesystem::status(w[1], ec);
        if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target))
            throw BadInput{"screenshot failed: " + w[1] + " is not a regular file"};
        std::string error;
        bool taken = false;
        try {
            taken = screenshot(w[1], error);
        } catch (const std::bad_alloc&) {
            // A frame of many thousand pixels a side needs several copies of itself in memory.
            throw BadInput{"screenshot failed: not enough memory for a picture of the frame"};
        }
        if (!taken) throw BadInput{"screenshot failed: " + error};
    } else if (cmd == "where") {
        // Where a press would go, for a player outside the script (a browser's real mouse).
        Vec2 p;
        float x, z;
        if (w.size() == 3 && w[1] == "piece")
            p = PiecePixel(w[2]);
        else if (w.size() == 3 && ParseFloat(w[1], x) && ParseFloat(w[2], z))
            p = GroundToPixel(x, z);
        else if (w.size() >= 2)
            p = ButtonPixel(line.substr(line.find(w[1])));
        else
            throw BadInput{"usage: where X Z | where piece NAME | where PATH"};
        out_ << Dump(json{{"x", p.x}, {"y", p.y}}) << "\n";
    } else if (cmd == "quit") {
        need(0, "quit");
        quit_ = true;
    } else {
        throw BadInput{"unknown command: " + cmd};
    }
}
