/*
 * Holds the settings in memory as integers or strings and saves them to a JSON file some time
 * after a change. Setters that really change something mark the store dirty; Tick supplies the
 * clock and flushes once the delay has passed, while the destructor and a new Open flush at once.
 * Each save writes out all the values held. When an existing file could not be read, keepFile_
 * holds back writing until the next Open.
 */
#include "platform/Preferences.h"

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"

void Preferences::Open(const std::string& filePath, Log* log) {
    Flush();  // what the store held goes to its own file first
    path_ = filePath;
    log_ = log;
    values_.clear();
    diskWrites_ = 0;
    dirty_ = false;
    keepFile_ = false;
    Files::Reading file = Files::Read(path_, kFileLimit);
    if (file.status == Files::Reading::Status::Missing) return;  // first run
    if (!file.ok()) {
        // Not a first run: whatever stands there may still hold the player's best score, so it
        // is never written over during this run. The changes live in memory only.
        keepFile_ = true;
        if (log_) log_->Error("Preferences: " + file.error + "; defaults apply and the file is left as it is");
        return;
    }
    // Parsed without exceptions: bad JSON comes back as a discarded value.
    auto doc = nlohmann::json::parse(file.text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (log_) log_->Error("Preferences: " + path_ + " is damaged; defaults apply");
        return;
    }
    bool skipped = false;
    for (auto& [key, value] : doc.items()) {
        // Compared as long long first: 3000000000 does not fit an int and is skipped rather than
        // cut down to a wrong number.
        if (value.is_number_integer() && value.get<long long>() >= INT32_MIN && value.get<long long>() <= INT32_MAX)
            values_[key] = value.get<int>();
        else if (value.is_string())
            values_[key] = value.get<std::string>();
        else
            skipped = true;
    }
    if (skipped && log_) log_->Error("Preferences: " + path_ + " has values of the wrong kind; their defaults apply");
}

// Nothing is converted: a key that holds a string, even "5", gives the default.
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

void Preferences::SetInt(const std::string& key, int value) {
    auto it = values_.find(key);
    // Setting the same value again costs no disk write; 1 and "1" count as different.
    if (it != values_.end() && it->second == std::variant<int, std::string>(value)) return;
    values_[key] = value;
    Changed();
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == std::variant<int, std::string>(value)) return;
    values_[key] = value;
    Changed();
}

void Preferences::DeleteKey(const std::string& key) {
    if (values_.erase(key)) Changed();
}

Preferences::~Preferences() { Flush(); }

// Only the first change since the last flush sets the time, so steady changes cannot put the write
// off: those at 10.0 and 10.4 both go out once the clock reaches 10.0 + kWriteDelay.
void Preferences::Changed() {
    if (dirty_) return;
    dirty_ = true;
    dirtySince_ = now_;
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
    if (path_.empty() || keepFile_) return;  // in memory only
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value))
            doc[key] = *i;
        else
            doc[key] = std::get<std::string>(value);
    }
    std::string error;
    ++diskWrites_;
    if (!Files::WriteAtomic(path_, doc.dump(2) + "\n", &error) && log_) log_->Error("Preferences: " + error);
}
