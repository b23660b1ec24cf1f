#pragma once

// The input room, input/: the events a backend or scripted play hands the engine (pointers,
// keys, pause and focus) and the state read from them. It stands on math/ alone.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Check.h"
#include "platform/math/Math.h"

// Back is Escape (and a phone's back gesture); S, L and D are the saved-game keys; the rest
// play without a pointer.
enum class Key {
    Back,
    S,
    L,
    D,
    Tab,
    ShiftTab,
    Enter,
    Space,
    Up,
    Down,
    Left,
    Right,
    Num1,
    Num2,
    Num3,
    Backspace,
    Paste,  // Ctrl+V: the clipboard into the text field that has the focus
    Count
};

// The word a key has in scripts and recordings ("shift+tab", "1"); the key of a word.
const char* KeyName(Key k);
bool KeyByName(const std::string& name, Key& k);

// What the backend tells the engine, in the order it happened. Made only through the factories
// below, so that backends, scripted play and tests build every kind of event the same way.
struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, Pause, Resume, FocusGained, FocusLost, Quit, Text };
    Type type;
    Vec2 position;      // pixels, for pointer events
    int pointerId = 0;  // 0 for the mouse and the first finger
    Key key = Key::Back;
    std::string text;  // UTF-8, for text typed

    // A press, drag or release of a pointer at a pixel of the screen.
    static InputEvent Pointer(Type type, Vec2 pixel, int pointerId = 0) {
        ENGINE_CHECK(type == Type::PointerDown || type == Type::PointerMove || type == Type::PointerUp,
                     "not a pointer event");
        InputEvent e(type);
        e.position = pixel;
        e.pointerId = pointerId;
        return e;
    }
    static InputEvent PointerDown(Vec2 pixel, int pointerId = 0) {
        return Pointer(Type::PointerDown, pixel, pointerId);
    }
    static InputEvent PointerMove(Vec2 pixel, int pointerId = 0) {
        return Pointer(Type::PointerMove, pixel, pointerId);
    }
    static InputEvent PointerUp(Vec2 pixel, int pointerId = 0) { return Pointer(Type::PointerUp, pixel, pointerId); }
    static InputEvent KeyDown(Key k) {
        InputEvent e(Type::KeyDown);
        e.key = k;
        return e;
    }
    // The app sent to the background (true) or back (false).
    static InputEvent Paused(bool paused) { return InputEvent(paused ? Type::Pause : Type::Resume); }
    static InputEvent Focused(bool gained) { return InputEvent(gained ? Type::FocusGained : Type::FocusLost); }
    static InputEvent Quit() { return InputEvent(Type::Quit); }
    // Text typed (a key, a keyboard's composed word, a paste), as UTF-8.
    static InputEvent Typed(std::string utf8) {
        InputEvent e(Type::Text);
        e.text = std::move(utf8);
        return e;
    }

private:
    explicit InputEvent(Type t) : type(t) {}
};

// Keys gone down this frame, and the text typed in it. While a text field holds the focus,
// the keys that type or edit text are the field's: they are not seen as keys.
class Input {
public:
    bool GetKeyDown(Key k) const { return down_[size_t(k)]; }
    // This frame's keys in the order they went down (a key twice is there twice).
    const std::vector<Key>& KeysDown() const { return order_; }
    // A pointer pressed or moved this frame.
    bool PointerActive() const { return pointer_; }
    bool multiTouchEnabled = true;

    // The field that takes typed text, or none; the backends show a keyboard while there is one.
    const void* TextFocus() const { return textFocus_; }
    void SetTextFocus(const void* field) { textFocus_ = field; }
    void ReleaseTextFocus(const void* field) {
        if (textFocus_ == field) textFocus_ = nullptr;
    }
    // With a field focused: this frame's text typed and editing keys (Backspace, Enter, Left,
    // Right, Paste), in the order they came.
    struct TextEdit {
        std::string text;  // typed, when key is Key::Count
        Key key = Key::Count;
    };
    const std::vector<TextEdit>& TextEdits() const { return edits_; }

    void BeginFrame() {
        down_.fill(false);
        order_.clear();
        edits_.clear();
        pointer_ = false;
    }
    void SetDown(Key k) {
        if (textFocus_ && TypesText(k)) return;  // it comes again as text
        if (textFocus_ && EditsText(k)) {
            edits_.push_back({{}, k});
            return;
        }
        down_[size_t(k)] = true;
        order_.push_back(k);
    }
    void AddText(const std::string& t) {
        if (textFocus_ && !t.empty()) edits_.push_back({t, Key::Count});
    }
    void SetPointerActive() { pointer_ = true; }
    // Taken by a screen over the game, so that what lies below does not see it too.
    void Consume(Key k) {
        down_[size_t(k)] = false;
        std::erase(order_, k);
    }
    static bool TypesText(Key k) {
        return k == Key::S || k == Key::L || k == Key::D || k == Key::Space || k == Key::Num1 || k == Key::Num2 ||
               k == Key::Num3;
    }
    static bool EditsText(Key k) {
        return k == Key::Backspace || k == Key::Enter || k == Key::Left || k == Key::Right || k == Key::Paste;
    }

private:
    std::array<bool, size_t(Key::Count)> down_{};
    std::vector<Key> order_;
    std::vector<TextEdit> edits_;
    const void* textFocus_ = nullptr;
    bool pointer_ = false;
};

// Sees what comes into a run, so that it can be written down and played again: each frame's
// time step with the events its input step handles, and the events handled at once outside it.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void Frame(float realDt, const std::vector<InputEvent>& events) = 0;
    virtual void Immediate(const InputEvent& e) = 0;
};
