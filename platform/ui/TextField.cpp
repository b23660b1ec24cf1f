#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/input/Clipboard.h"
#include "platform/ui/Ui.h"

namespace {
// The length of the UTF-8 sequence that starts at `at`, or 0 when it is not a whole, shortest
// one of a code point (a stray continuation byte, a cut sequence, an overlong or a surrogate).
size_t SequenceAt(std::string_view s, size_t at, unsigned& cp) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(at);
    size_t n = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0;
    cp = n == 1 ? c : n == 2 ? (c & 0x1fu) : n == 3 ? (c & 0x0fu) : (c & 0x07u);
    for (size_t i = 1; i < n; ++i) {
        if ((b(at + i) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (b(at + i) & 0x3fu);
    }
    static constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}
// Controls (C0, DEL, C1) and the marks that reorder or hide text have no place in a name.
bool Unwanted(unsigned cp) {
    return cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0xad || (cp >= 0x200b && cp <= 0x200f) ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x2069) || cp == 0xfeff;
}
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }
}  // namespace

void TextField::Awake() {
    // A tap on the field gives it the focus.
    if (auto* b = gameObject().GetComponent<Button>()) b->AddListener([this] { Focus(); });
    Show();
}

void TextField::RemapReferences(const CloneMap& map) { label = map.Map(label); }

void TextField::OnDisable() { Blur(); }

void TextField::OnDestroy() { engine().input.ReleaseTextFocus(this); }

bool TextField::Focused() const { return HasOwner() && engine().input.TextFocus() == this; }

void TextField::Focus() {
    if (Focused()) return;
    engine().input.SetTextFocus(this);
    Show();
}

void TextField::Blur() {
    if (!Focused()) return;
    engine().input.ReleaseTextFocus(this);
    Show();
}

size_t TextField::Length() const {
    size_t n = 0;
    for (char c : text_) n += !Continuation(c);
    return n;
}

size_t TextField::ByteAt(size_t codePoint) const {
    size_t i = 0;
    for (size_t k = 0; k < codePoint && i < text_.size(); ++k) do
            ++i;
        while (i < text_.size() && Continuation(text_[i]));
    return i;
}

void TextField::SetText(std::string_view text) {
    suggested_ = false;
    text_.clear();
    caret_ = 0;
    Insert(text);
    if (text_.empty()) Show();  // Insert shows only what it changed
}

void TextField::SetSuggestion(std::string_view text) {
    SetText(text);
    suggested_ = !text_.empty();
}

void TextField::DropSuggestion() {
    suggested_ = false;
    text_.clear();
    caret_ = 0;
}

void TextField::Insert(std::string_view utf8) {
    if (suggested_ && !utf8.empty()) DropSuggestion();
    std::string add;
    size_t length = Length(), added = 0;
    for (size_t i = 0; i < utf8.size() && length + added < maxLength;) {
        unsigned cp = 0;
        size_t n = SequenceAt(utf8, i, cp);
        if (n == 0) {  // a broken byte is dropped, and what follows it read afresh
            ++i;
            continue;
        }
        if (!Unwanted(cp)) {
            add.append(utf8.substr(i, n));
            ++added;
        }
        i += n;
    }
    if (add.empty()) return;
    text_.insert(ByteAt(caret_), add);
    caret_ += added;
    Show();
    if (onChange) onChange();
}

void TextField::Backspace() {
    if (suggested_) {
        DropSuggestion();
        Show();
        if (onChange) onChange();
        return;
    }
    if (caret_ == 0) return;
    size_t to = ByteAt(caret_), from = ByteAt(caret_ - 1);
    text_.erase(from, to - from);
    --caret_;
    Show();
    if (onChange) onChange();
}

void TextField::MoveCaret(int by) {
    long long to = (long long)caret_ + by;
    to = std::max(0LL, std::min(to, (long long)Length()));
    suggested_ = false;  // the player edits what was offered
    if (size_t(to) == caret_) return;
    caret_ = size_t(to);
    Show();
}

void TextField::Paste() {
    Clipboard* clipboard = engine().services.clipboard.get();
    if (!clipboard) return;
    std::string text = clipboard->GetText();
    // One line: what comes after a break is not part of a name.
    text = text.substr(0, text.find_first_of("\r\n"));
    Insert(text);
}

void TextField::Update() {
    if (Focused() != shownFocused_) Show();  // the focus went or came from elsewhere
    if (!Focused()) return;
    for (const Input::TextEdit& edit : engine().input.TextEdits()) {
        switch (edit.key) {
            case Key::Count:
                Insert(edit.text);
                break;
            case Key::Backspace:
                Backspace();
                break;
            case Key::Left:
                MoveCaret(-1);
                break;
            case Key::Right:
                MoveCaret(1);
                break;
            case Key::Paste:
                Paste();
                break;
            case Key::Enter:
                if (onSubmit) onSubmit();
                break;
            default:
                break;
        }
        if (!Focused()) break;  // the submit took the focus elsewhere
    }
}

void TextField::Show() {
    shownFocused_ = HasOwner() && Focused();
    if (!label) return;
    if (!shownFocused_) {
        label->text = text_;
        return;
    }
    size_t at = ByteAt(caret_);
    label->text = text_.substr(0, at) + std::string(kCaret) + text_.substr(at);
}
