#include "platform/Log.h"

#include <algorithm>

void Log::Write(Level level, std::string text) {
    entries_.push_back({level, std::move(text)});
    if (sink) sink(entries_.back());
    while (entries_.size() > keep) {
        entries_.pop_front();
        if (read_ > 0) --read_;
    }
}

std::vector<Log::Entry> Log::TakeNew() {
    std::vector<Entry> out(entries_.begin() + long(std::min(read_, entries_.size())), entries_.end());
    read_ = entries_.size();
    return out;
}

bool Log::Contains(const std::string& text) const { return Count(text) > 0; }

int Log::Count(const std::string& text) const {
    return int(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.text == text; }));
}
