#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

class Label;

// A line of text the player types: it takes the typed text while it holds the focus (a tap on
// it, or Focus()), with a caret where the next letter goes; Backspace takes the letter before
// the caret, Left and Right move it, Paste brings the clipboard's first line, and Enter calls
// onSubmit. At most maxLength characters (code points); control characters and broken UTF-8
// never get in. Drawn by `label`, as plain text with the caret in it.
class TextField : public ComponentOf<TextField> {
public:
    Label* label = nullptr;
    size_t maxLength = 16;
    std::function<void()> onSubmit;  // Enter
    std::function<void()> onChange;  // the text changed

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);  // the caret goes to its end
    // Text offered to the player, as if selected: the first letter typed or pasted takes its
    // place, and the first Backspace clears it; moving the caret keeps it, to edit.
    void SetSuggestion(std::string_view text);
    bool suggested() const { return suggested_; }
    size_t caret() const { return caret_; }  // in code points from the start
    size_t Length() const;                   // in code points

    void Focus();
    void Blur();
    bool Focused() const;

    // As the keys do them, at the caret.
    void Insert(std::string_view utf8);
    void Backspace();
    void MoveCaret(int by);
    void Paste();

    // The caret as drawn in the label.
    static constexpr std::string_view kCaret = "|";

private:
    void Show();
    void DropSuggestion();
    size_t ByteAt(size_t codePoint) const;
    std::string text_;
    size_t caret_ = 0;
    bool shownFocused_ = false;  // whether the label shows the caret
    bool suggested_ = false;     // the text is a suggestion nobody has edited yet
};
