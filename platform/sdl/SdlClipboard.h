#pragma once

#include "platform/ShareSheet.h"

// The system clipboard through SDL.
class SdlClipboard : public Clipboard {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;
};
