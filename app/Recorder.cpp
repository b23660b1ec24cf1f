#include "app/Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "persistence/SaveData.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

namespace {
// Enough digits that the replay reads back the very same float.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}
// The script words of an event, without the leading "event " of a queued one.
std::string Words(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::PointerDown:
            return "down " + Num(e.position.x) + " " + Num(e.position.y);
        case T::PointerMove:
            return "move " + Num(e.position.x) + " " + Num(e.position.y);
        case T::PointerUp:
            return "up " + Num(e.position.x) + " " + Num(e.position.y);
        case T::KeyDown:
            return std::string("key ") + KeyName(e.key);
        case T::Pause:
            return "pause";
        case T::Resume:
            return "resume";
        case T::FocusGained:
            return "focus gained";
        case T::FocusLost:
            return "focus lost";
        case T::Quit:
        case T::Text:
            break;
    }
    return "";
}
// Typed text as a script types it again: a JSON string, so that its spaces and any line
// break survive the line.
std::string Typed(const InputEvent& e) {
    return "type " + nlohmann::json(e.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
// The preferences the game keeps; a replay starts with the same ones.
const char* const kPrefs[] = {"Tutorial", "HighScore", "Music", "Sound", "Vaibrate", "CurentTheme"};
// A long session adds to its file now and then, so that a crash leaves most of it.
constexpr double kFlushSeconds = 5;
}  // namespace

Recorder::Recorder(Engine& engine, std::string path, uint64_t seed) : engine_(engine), path_(std::move(path)) {
    Line(std::string("# A recorded run of Tessaline ") + engine.device.version +
         ". Replay it with: tessaline --script FILE");
    Line("seed " + std::to_string(seed));
    Screen();
    for (const char* key : kPrefs)
        if (engine.prefs.HasKey(key)) Line(std::string("pref ") + key + " " + std::to_string(engine.prefs.GetInt(key)));
    if (SaveData* save = SaveData::I(); save && Files::Exists(save->FilePath())) {
        std::string saved = Files::Read(save->FilePath(), SaveData::kFileLimit).text;
        for (char& c : saved)
            if (c == '\n' || c == '\r') c = ' ';  // one line, as the game writes it
        Line("saved " + saved);
        // What the resumed game deals next follows from its record, beside the saved game.
        std::string deal = Files::Read(save->DealFilePath(), SaveData::kFileLimit).text;
        for (char& c : deal)
            if (c == '\n' || c == '\r') c = ' ';
        if (deal.find_first_not_of(' ') != std::string::npos) Line("deal " + deal);
    }
    startLines_ = lines_;
    engine.inputTap = this;
    Flush();
}

Recorder::~Recorder() {
    if (engine_.inputTap == this) engine_.inputTap = nullptr;
    Flush();
    if (fd_ >= 0) close(fd_);
}

void Recorder::Line(const std::string& text) {
    pending_ += text;
    pending_ += '\n';
    ++lines_;
}

void Recorder::Screen() {
    Vec2 s = engine_.ScreenSize();
    if (s.x == screen_.x && s.y == screen_.y) return;
    screen_ = s;
    Line("screen " + std::to_string(int(s.x)) + " " + std::to_string(int(s.y)));
}

void Recorder::Frame(float realDt, const std::vector<InputEvent>& events) {
    Screen();
    for (const InputEvent& e : events)
        if (e.type == InputEvent::Type::Text)
            Line(Typed(e));
        else if (std::string w = Words(e); !w.empty())
            Line("event " + w);
    Line("step " + Num(realDt));
    if (engine_.realtime - flushedAt_ >= kFlushSeconds) Flush();
}

void Recorder::Immediate(const InputEvent& e) {
    // Only the app's life is handled at once (the commands pause, resume and focus do the
    // same); keys and pointers always wait for a frame's input step.
    using T = InputEvent::Type;
    if (e.type != T::Pause && e.type != T::Resume && e.type != T::FocusGained && e.type != T::FocusLost) return;
    Line(Words(e));
    // Going to the background may be the last the run sees of the player.
    if (e.type == InputEvent::Type::Pause) Flush();
}

void Recorder::Command(const std::string& line) {
    // Straight after the start, a `pref` would read as one the run began with, and a replay
    // would apply it before the scene is built: a frame of no time ends the start first.
    if (lines_ == startLines_) Line("frames 0");
    Line(line);
}

bool Recorder::Flush() {
    flushedAt_ = engine_.realtime;
    if (pending_.empty()) return true;
    // Only what is new goes to the file: an hour of play is written once, not every few seconds.
    // The file is made at the first flush that can; until then it would hold nothing.
    auto fail = [&](const std::string& why) {
        if (!failed_) engine_.log.Error("Cannot write the recording: " + path_ + ": " + why);
        failed_ = true;
        return false;
    };
    if (fd_ < 0) fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail(std::strerror(errno));
    size_t done = 0;
    while (done < pending_.size()) {
        ssize_t n = write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            pending_.erase(0, done);  // what was written stays written; the rest waits
            return fail(std::strerror(n < 0 ? errno : EIO));
        }
        done += size_t(n);
    }
    pending_.clear();
    // On the disk, so that a power cut after a trip to the background leaves the recording so far.
    if (fdatasync(fd_) != 0 && errno != EINVAL) return fail(std::strerror(errno));
    failed_ = false;
    return true;
}
