#include "platform/storage/Log.h"

#include <algorithm>
#include <cstdint>
#include <new>

// Neither block is written to here: the system gives their pages as lines reach them.
Log::Log()
    : text_(new char[kTextBytes]),
      entryBlock_(static_cast<Entry*>(::operator new(kKeep * sizeof(Entry)))),
      entries_(entryBlock_.get()) {}

namespace {
// The escape of the character that starts at text[i] ("\n", "\x1b", "\u0085"), or an empty
// view when it stands as it is; `length` is how many bytes it takes.
std::string_view EscapeOf(std::string_view text, size_t i, size_t& length, char (&room)[8]) {
    static constexpr char kHex[] = "0123456789abcdef";
    const unsigned char c = static_cast<unsigned char>(text[i]);
    length = 1;
    switch (c) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    if (c < 0x20 || c == 0x7f) {
        room[0] = '\\', room[1] = 'x', room[2] = kHex[c >> 4], room[3] = kHex[c & 15];
        return {room, 4};
    }
    // The C1 controls as UTF-8 writes them (U+0080 to U+009F): some terminals act on them too.
    if (c == 0xc2 && i + 1 < text.size()) {
        const unsigned char next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next < 0xa0) {
            length = 2;
            room[0] = '\\', room[1] = 'u', room[2] = '0', room[3] = '0', room[4] = kHex[next >> 4],
            room[5] = kHex[next & 15];
            return {room, 6};
        }
    }
    return {};
}

// Whether the text needs an escape at all: most lines do not, and are copied as they are.
bool Plain(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == 0xc2) return false;
    }
    return true;
}

// Writes the escaped text into `out` (when given), at most `limit` bytes and never half an
// escape; returns its size.
size_t WriteEscaped(std::string_view text, char* out, size_t limit) {
    size_t size = 0;
    char room[8];
    for (size_t i = 0; i < text.size();) {
        size_t length;
        std::string_view escape = EscapeOf(text, i, length, room);
        std::string_view part = escape.empty() ? text.substr(i, 1) : escape;
        if (size + part.size() > limit) break;
        if (out) part.copy(out + size, part.size());
        size += part.size();
        i += length;
    }
    return size;
}
}  // namespace

std::string Log::Escaped(std::string_view text) {
    if (Plain(text)) return std::string(text);
    std::string out(WriteEscaped(text, nullptr, SIZE_MAX), '\0');
    WriteEscaped(text, out.data(), out.size());
    return out;
}

void Log::DropOldest() {
    first_ = (first_ + 1) % kKeep;
    --count_;
}

void Log::Append(Level level, std::string_view text) {
    const bool plain = Plain(text);
    const size_t size = plain ? std::min(text.size(), kTextBytes - 1) : WriteEscaped(text, nullptr, kTextBytes - 1);
    const size_t n = size + 1;  // a NUL after each line, so that no line takes no room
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
    if (plain)
        text.copy(at, size);
    else
        WriteEscaped(text, at, size);
    at[size] = '\0';
    head_ += n;
    Entry* slot = new (&entries_[(first_ + count_) % kKeep]) Entry{level, std::string_view(at, size)};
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
