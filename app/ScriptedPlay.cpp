#include "app/ScriptedPlay.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "platform/Camera.h"
#include "platform/LocalGameServices.h"
#include "platform/MeshRenderer.h"
#include "platform/ShareSheet.h"
#include "platform/TouchBox.h"
#include "platform/Ui.h"
#include "ui/UIManager.h"

using json = nlohmann::ordered_json;

namespace {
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
    std::string line;
    int number = 0;
    while (!quit_ && std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            Execute(line.substr(first));
        } catch (const BadInput& bad) {
            err_ << "line " << number << ": " << bad.what << std::endl;
            return 2;
        }
        out_.flush();
    }
    return 0;
}

int ScriptedPlay::RunFile(const std::string& script) {
    if (script.empty()) return Run(std::cin);
    std::ifstream in(script);
    if (!in) {
        err_ << "line 0: cannot open script " << script << std::endl;
        return 2;
    }
    return Run(in);
}

void ScriptedPlay::Frame() {
    if (frame)
        frame();
    else
        engine_.Frame(1.f / 60.f);
}

Vec2 ScriptedPlay::GroundToPixel(float x, float z) {
    if (!engine_.mainCamera) throw BadInput{"the scene has no camera"};
    return engine_.mainCamera->WorldToScreenPoint({x, 0, z}, engine_.ScreenSize());
}

void ScriptedPlay::Pointer(InputEvent::Type type, Vec2 pixel) {
    pointer_ = pixel;
    engine_.PushEvent({type, pixel, 0, Key::Back});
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
    return j.dump();
}

std::string ScriptedPlay::Leaderboard() {
    json j;
    auto* local = dynamic_cast<LocalGameServices*>(engine_.gameServices.get());
    std::optional<Standings> s = local ? local->Read() : std::nullopt;
    j["player"] = local ? json(local->player()) : json(nullptr);
    j["signedIn"] = engine_.gameServices->IsAuthenticated();
    json players = json::array();
    long long played = 0;
    if (s)
        for (const LeaderboardEntry& p : s->players) {
            players.push_back({{"player", p.player}, {"best", p.best}, {"date", p.date}, {"reports", p.reports}});
            if (p.player == s->localPlayer) played = p.reports;
        }
    j["players"] = players;
    json history = json::array();
    if (s)
        for (const LeaderboardRecord& r : s->history) history.push_back({{"score", r.score}, {"date", r.date}});
    j["records"] = history;
    j["gamesPlayed"] = played;
    return j.dump();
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
    const auto& played = engine_.audio.playLog;
    if (soundsRead_ > played.size()) soundsRead_ = 0;
    json sounds = json::array();
    for (; soundsRead_ < played.size(); ++soundsRead_) {
        const Mixer::Played& p = played[soundsRead_];
        if (p.clip != "Music") sounds.push_back(p.audible ? p.clip : p.clip + " (muted)");
    }
    j["sounds"] = sounds;
    const auto& felt = engine_.device.vibrations;
    if (vibrationsRead_ > felt.size()) vibrationsRead_ = 0;
    json vibrations = json::array();
    for (; vibrationsRead_ < felt.size(); ++vibrationsRead_) vibrations.push_back(felt[vibrationsRead_]);
    j["vibrations"] = vibrations;
    return j.dump();
}

void ScriptedPlay::Execute(const std::string& line) {
    auto w = Words(line);
    const std::string& cmd = w[0];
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
        for (long long i = 0; i < n && !quit_; ++i) Frame();
    } else if (cmd == "wait") {
        need(1, "wait S");
        float s = number(1);
        if (s < 0) throw BadInput{"not a duration: " + w[1]};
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
        need(1, "key back|s|l|d");
        Key k;
        if (w[1] == "back")
            k = Key::Back;
        else if (w[1] == "s")
            k = Key::S;
        else if (w[1] == "l")
            k = Key::L;
        else if (w[1] == "d")
            k = Key::D;
        else
            throw BadInput{"unknown key: " + w[1]};
        engine_.PushEvent({InputEvent::Type::KeyDown, {}, 0, k});
    } else if (cmd == "tap") {
        if (w.size() < 2) throw BadInput{"usage: tap PATH"};
        std::string path = line.substr(line.find(w[1]));
        // A press and a release on its centre, as a finger would: whatever lies over it takes the press.
        Vec2 centre = ButtonPixel(path);
        Pointer(InputEvent::Type::PointerDown, centre);
        Pointer(InputEvent::Type::PointerUp, centre);
    } else if (cmd == "pause" || cmd == "resume") {
        need(0, cmd.c_str());
        engine_.Dispatch({cmd == "pause" ? InputEvent::Type::Pause : InputEvent::Type::Resume, {}, 0, Key::Back});
    } else if (cmd == "focus") {
        need(1, "focus lost|gained");
        if (w[1] != "lost" && w[1] != "gained") throw BadInput{"usage: focus lost|gained"};
        engine_.Dispatch(
            {w[1] == "lost" ? InputEvent::Type::FocusLost : InputEvent::Type::FocusGained, {}, 0, Key::Back});
    } else if (cmd == "pref") {
        need(2, "pref KEY VALUE");
        long long v;
        if (!ParseInt(w[2], v) || v < INT32_MIN || v > INT32_MAX) throw BadInput{"not an integer: " + w[2]};
        engine_.prefs.SetInt(w[1], int(v));
    } else if (cmd == "leaderboard") {
        need(0, "leaderboard");
        out_ << Leaderboard() << "\n";
    } else if (cmd == "clipboard") {
        need(0, "clipboard");
        out_ << json(engine_.clipboard->GetText()).dump() << "\n";
    } else if (cmd == "state") {
        need(0, "state");
        out_ << State() << "\n";
    } else if (cmd == "log") {
        need(0, "log");
        json lines = json::array();
        for (auto& e : engine_.log.TakeNew())
            lines.push_back(std::string(e.level == Log::Level::Error ? "error: " : "info: ") + e.text);
        out_ << lines.dump() << "\n";
    } else if (cmd == "inspect") {
        if (w.size() < 2) throw BadInput{"usage: inspect PATH"};
        out_ << Inspect(*Resolve(line.substr(line.find(w[1])))) << "\n";
    } else if (cmd == "text") {
        if (w.size() < 2) throw BadInput{"usage: text PATH"};
        SceneObject* obj = Resolve(line.substr(line.find(w[1])));
        auto* label = obj->GetComponent<Label>();
        if (!label) throw BadInput{"no label at " + w[1]};
        out_ << json(label->text).dump() << "\n";
    } else if (cmd == "screenshot") {
        need(1, "screenshot FILE");
        if (!screenshot) throw BadInput{"screenshots need the renderer: run with --offscreen or in a window"};
        std::string error;
        if (!screenshot(w[1], error)) throw BadInput{"screenshot failed: " + error};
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
        out_ << json{{"x", p.x}, {"y", p.y}}.dump() << "\n";
    } else if (cmd == "quit") {
        need(0, "quit");
        quit_ = true;
    } else {
        throw BadInput{"unknown command: " + cmd};
    }
}
