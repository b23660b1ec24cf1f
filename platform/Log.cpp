#include "platform/Log.h"

#include <algorithm>
#include <new>

// Neither block is written to here: the system gives their pages as lines reach them.
Log::Log()
    : text_(new char[kTextBytes]),
      entryBlock_(static_cast<Entry*>(::operator new(kKeep * sizeof(Entry)))),
      entries_(entryBlock_.get()) {}

void Log::DropOldest() {
    first_ = (first_ + 1) % kKeep;
    --count_;
}

void Log::Append(Level level, std::string_view text) {
    text = text.substr(0, kTextBytes - 1);
    const size_t n = text.size() + 1;  // a NUL after each line, so that no line takes no room
    if (count_ == kKeep) DropOldest();
    // Make room for the line in one piece at head_, dropping the oldest lines in the way. The kept
    // text runs from the oldest line's start to head_, around the end of the ring or not.
    for (;;) {
        if (count_ == 0) {
            if (head_ + n > kTextBytes) head_ = 0;
            break;
        }
        const size_t oldest = size_t(entries_[first_].text.data() - text_.get());
        if (oldest >= head_) {
            // Around the end: the room is what lies between head_ and the oldest line.
            if (head_ + n <= oldest) break;
        } else {
            // In one piece: the room is after head_ to the end, or else before the oldest line
            // (the bytes left at the end go unused until the text comes round again).
            if (head_ + n <= kTextBytes) break;
            if (n <= oldest) {
                head_ = 0;
                break;
            }
        }
        DropOldest();
    }
    char* at = text_.get() + head_;
    text.copy(at, text.size());
    at[text.size()] = '\0';
    head_ += n;
    Entry* slot = new (&entries_[(first_ + count_) % kKeep]) Entry{level, std::string_view(at, text.size())};
    ++count_;
    ++written_;
    if (sink) sink(*slot);
}

std::vector<Log::Line> Log::TakeNew() {
    std::vector<Line> out;
    ReadNew([&](const Entry& e) { out.push_back({e.level, std::string(e.text)}); });
    return out;
}

bool Log::Contains(std::string_view text) const { return Count(text) > 0; }

int Log::Count(std::string_view text) const {
    return int(std::count_if(lines_.begin(), lines_.end(), [&](const Entry& e) { return e.text == text; }));
}
