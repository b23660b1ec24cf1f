#pragma once

#include "platform/input/Clipboard.h"
#include "platform/services/ShareSheet.h"

class Engine;

// Sharing where there is no share sheet: the text and the link go to the clipboard, and a short
// message over the game says so and where the picture is, so that the player can paste them
// and attach it wherever they like.
class ClipboardShareSheet : public ShareSheet {
public:
    explicit ClipboardShareSheet(Engine& engine) : engine_(engine) {}
    void Share(const ShareRequest& request) override;
    static constexpr float kMessageSeconds = 2;

private:
    Engine& engine_;
};
