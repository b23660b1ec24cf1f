#pragma once

#include <string>

// The system clipboard's text.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
};

// A clipboard kept in memory, for runs with no window.
class MemoryClipboard : public Clipboard {
public:
    void SetText(const std::string& t) override { text_ = t; }
    std::string GetText() const override { return text_; }

private:
    std::string text_;
};
