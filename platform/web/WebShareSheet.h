#pragma once

#include "platform/services/ShareSheet.h"

class Engine;

// Sharing from a page: the browser's own share sheet (phones) takes the picture, the text and
// the link; where there is none, the text and the link go to the clipboard and a short message
// over the game says so. The browser answers later; the answer is handled at the next frame.
class WebShareSheet : public ShareSheet {
public:
    explicit WebShareSheet(Engine& engine);
    ~WebShareSheet() override;
    WebShareSheet(const WebShareSheet&) = delete;
    WebShareSheet& operator=(const WebShareSheet&) = delete;
    void Share(const ShareRequest& request) override;

    // What became of a share, as the page reports it (the numbers WebLibrary.js passes).
    enum class Outcome { Failed = 0, Shared = 1, Dismissed = 2, Copied = 3 };
    void Answer(Outcome outcome);
    static constexpr float kMessageSeconds = 2;

private:
    Engine& engine_;
};
