#pragma once

#include "platform/input/Clipboard.h"
#include "platform/services/ShareSheet.h"

// The system clipboard through SDL.
class SdlClipboard : public Clipboard {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;
};
