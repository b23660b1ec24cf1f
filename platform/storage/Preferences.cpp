#include "platform/storage/Preferences.h"

#include <climits>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

namespace {
// A value as the error line shows it: valid text whatever the file held, and short.
std::string Shown(const nlohmann::json& value) {
    std::string s = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}
bool AsInt(const nlohmann::json& value, int& out) {
    if (value.is_number_unsigned()) {
        auto u = value.get<unsigned long long>();
        if (u > (unsigned long long)INT_MAX) return false;
        out = int(u);
        return true;
    }
    if (!value.is_number_integer()) return false;
    auto s = value.get<long long>();
    if (s < INT_MIN || s > INT_MAX) return false;
    out = int(s);
    return true;
}
}  // namespace

void Preferences::Open(const std::string& filePath, Log* log, std::vector<Rule> rules) {
    Flush();  // what the store held goes to its own file first
    path_ = filePath;
    log_ = log;
    values_.clear();
    diskWrites_ = 0;
    dirty_ = false;
    keepFile_ = false;
    damaged_.reset();
    auto error = [&](const std::string& text) {
        if (log_) log_->Error("Preferences: " + text);
    };
    Files::Reading file = Files::Read(path_, kFileLimit);
    if (file.status == Files::Reading::Status::Missing) return;  // first run
    if (!file.ok()) {
        // Not a first run: whatever stands there may still hold the player's best score, so it
        // is never written over during this run. The changes live in memory only.
        keepFile_ = true;
        error(file.error + "; defaults apply and the file is left as it is");
        return;
    }
    auto doc = nlohmann::json::parse(file.text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        damaged_ = file.text;
        error(path_ + " is damaged; defaults apply");
        return;
    }
    for (auto& [key, value] : doc.items()) {
        const Rule* rule = nullptr;
        for (const Rule& r : rules)
            if (r.key == key) rule = &r;
        int i = 0;
        if (rule) {
            if (AsInt(value, i) && i >= rule->min && i <= rule->max) {
                values_[key] = i;
                continue;
            }
            error(key + " is " + Shown(value) + ", " + rule->expected + "; its default applies");
        } else if (AsInt(value, i)) {
            values_[key] = i;
            continue;
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
            continue;
        } else {
            error(key + " is " + Shown(value) + ", neither an integer nor a text; its default applies");
        }
        damaged_ = file.text;  // a rewrite would lose this value: keep the file's text first
    }
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) { Set(key, value); }

void Preferences::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void Preferences::Set(const std::string& key, Value value) {
    // Storing what is already stored changes nothing on the disk either.
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    Changed();
}

Preferences::~Preferences() { Flush(); }

void Preferences::Changed() {
    if (dirty_) return;
    dirty_ = true;
    dirtySince_ = now_;
}

double Preferences::writeDue() const {
    return dirty_ ? dirtySince_ + kWriteDelay : std::numeric_limits<double>::infinity();
}

void Preferences::Tick(double now) {
    now_ = now;
    if (dirty_ && now_ - dirtySince_ >= kWriteDelay) Flush();
}

void Preferences::Flush() {
    if (!dirty_) return;
    dirty_ = false;
    Write();
}

void Preferences::Write() {
    if (path_.empty() || keepFile_ || memoryOnly_) return;  // in memory only
    std::string error;
    if (damaged_) {
        // Once, before the damaged file is first written over, so that nothing it held is lost.
        if (!Files::WriteAtomic(path_ + ".damaged", *damaged_, &error, Files::Parent::Make)) {
            keepFile_ = true;
            if (log_) log_->Error("Preferences: " + error + "; the damaged file is left as it is");
            return;
        }
        damaged_.reset();
        if (log_) log_->Info("Preferences: the damaged file is kept as " + path_ + ".damaged");
    }
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value))
            doc[key] = *i;
        else
            doc[key] = std::get<std::string>(value);
    }
    ++diskWrites_;
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!Files::WriteAtomic(path_, text, &error, Files::Parent::Make) && log_) log_->Error("Preferences: " + error);
}
