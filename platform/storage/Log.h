#pragma once

#include <algorithm>
#include <charconv>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The engine's log: plain lines at information or error level. Tests read the lines back.
// A line is one line wherever it goes: its control characters (a line feed, a carriage return,
// an escape that would start a terminal's sequence) are kept as visible escapes ("\n", "\r",
// "\t", "\x1b", "\u009b"), so that no text put into a line (a player's name, a server's
// answer) can end it, forge another one or drive the terminal that shows it.
//
// A drag writes a line for every preview cell it resets, frame after frame, so a line must cost
// no heap memory: the latest lines live in two blocks taken once, when the log is made (their
// text in a ring of bytes, the lines in a ring of entries), and each new line overwrites the
// oldest. The blocks are taken without being touched, so their pages cost memory only as the
// lines fill them: at most kTextBytes for the text and kKeep entries of 24 bytes, about 0.9 MiB
// once ten thousand lines have been written.
class Log {
public:
    enum class Level { Info, Error };
    // A line as the log holds it: its text stays valid while the line is kept.
    struct Entry {
        Level level;
        std::string_view text;
    };
    // A reader's own copy of a line.
    struct Line {
        Level level;
        std::string text;
    };

    static constexpr size_t kKeep = 10000;  // the latest lines kept for readers; older ones are dropped
    // Room for their text, 64 bytes a line: fewer are kept while the lines are longer than that.
    // A longer line than the whole room keeps its start.
    static constexpr size_t kTextBytes = 64 * kKeep;

    Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // A line from its parts, texts and integers (written in decimal), put together in place:
    // log.Info("Cell (", row, ", ", column, ")").
    template <class... Parts>
    void Info(const Parts&... parts) {
        Write(Level::Info, parts...);
    }
    template <class... Parts>
    void Error(const Parts&... parts) {
        Write(Level::Error, parts...);
    }
    template <class... Parts>
    void Write(Level level, const Parts&... parts);

    // The kept lines, oldest first.
    class Lines {
    public:
        // Forward over the kept lines, in the order written; two positions compare by age.
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Entry;
            using difference_type = std::ptrdiff_t;
            using pointer = const Entry*;
            using reference = const Entry&;
            iterator() = default;
            const Entry& operator*() const { return (*lines_)[i_]; }
            const Entry* operator->() const { return &(*lines_)[i_]; }
            iterator& operator++() {
                ++i_;
                return *this;
            }
            iterator operator++(int) {
                iterator was = *this;
                ++i_;
                return was;
            }
            bool operator==(const iterator& o) const { return i_ == o.i_; }
            auto operator<=>(const iterator& o) const { return i_ <=> o.i_; }

        private:
            friend class Lines;
            iterator(const Lines* lines, size_t i) : lines_(lines), i_(i) {}
            const Lines* lines_ = nullptr;
            size_t i_ = 0;
        };
        size_t size() const { return log_->count_; }
        bool empty() const { return log_->count_ == 0; }
        const Entry& operator[](size_t i) const { return log_->entries_[(log_->first_ + i) % kKeep]; }
        const Entry& front() const { return (*this)[0]; }
        const Entry& back() const { return (*this)[size() - 1]; }
        iterator begin() const { return {this, 0}; }
        iterator end() const { return {this, size()}; }

    private:
        friend class Log;
        explicit Lines(const Log* log) : log_(log) {}
        const Log* log_;
    };
    const Lines& entries() const { return lines_; }

    // The text as a line holds it, control characters escaped; for text shown outside the log.
    static std::string Escaped(std::string_view text);

    // Lines written since the last read, as copies: for tests and tools, not for every frame.
    std::vector<Line> TakeNew();
    // The same lines, handed to `each` as the log holds them: no copy, no heap memory.
    template <class Each>
    void ReadNew(Each&& each) {
        const size_t fresh = size_t(std::min<uint64_t>(written_ - read_, count_));
        for (size_t i = count_ - fresh; i < count_; ++i) each(lines_[i]);
        read_ = written_;
    }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() {
        count_ = first_ = head_ = 0;
        read_ = written_;
    }

    // Where lines go besides the kept ones (standard error and the log file in the app); none
    // in tests. It sees each line as it is written.
    std::function<void(const Entry&)> sink;

private:
    // A line's text put together from its parts: on the stack, but for a line too long for it.
    class Text {
    public:
        void Add(std::string_view s) {
            if (long_.empty() && size_ + s.size() <= sizeof short_) {
                s.copy(short_ + size_, s.size());
                size_ += s.size();
                return;
            }
            if (long_.empty()) long_.assign(short_, size_);
            long_ += s;
        }
        void Add(char c) { Add(std::string_view(&c, 1)); }
        template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>) void Add(T n) {
            char digits[24];
            auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
            Add(std::string_view(digits, size_t(end - digits)));
        }
        template <class T>
        requires std::same_as<T, bool>
        void Add(T) = delete;  // "true" or "1"? Say it in words.
        std::string_view view() const { return long_.empty() ? std::string_view(short_, size_) : long_; }

    private:
        char short_[256];
        size_t size_ = 0;
        std::string long_;
    };

    void Append(Level level, std::string_view text);
    void DropOldest();

    struct FreeBlock {
        void operator()(void* p) const { ::operator delete(p); }
    };
    std::unique_ptr<char[]> text_;                  // kTextBytes, a ring
    std::unique_ptr<Entry, FreeBlock> entryBlock_;  // room for kKeep entries, made as lines come
    Entry* entries_ = nullptr;
    size_t first_ = 0, count_ = 0;  // the oldest kept entry and how many are kept
    size_t head_ = 0;               // where the next line's text goes
    uint64_t written_ = 0, read_ = 0;
    Lines lines_{this};
};

template <class... Parts>
void Log::Write(Level level, const Parts&... parts) {
    if constexpr (sizeof...(Parts) == 1 && (std::is_convertible_v<const Parts&, std::string_view> && ...)) {
        Append(level, std::string_view(parts...));
    } else {
        Text text;
        (text.Add(parts), ...);
        Append(level, text.view());
    }
}
