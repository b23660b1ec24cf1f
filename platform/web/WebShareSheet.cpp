/*
 * Passes a share request to the page's JavaScript and turns the number that comes back later into
 * a log line, and for a copy also a message on screen. Share returns without a result; the page
 * calls tessaline_shared, which finds the sheet through a file-wide pointer and hands it to
 * Answer.
 */
#include "platform/web/WebShareSheet.h"

#include <emscripten.h>

#include "platform/engine/Engine.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/Log.h"

extern "C" void tessaline_web_share(const char* text, const char* url, const char* file);

namespace {
WebShareSheet* sheet = nullptr;
}

// Called by the page's JavaScript when the browser has answered a share.
extern "C" EMSCRIPTEN_KEEPALIVE void tessaline_shared(int outcome) {
    // An answer that finds no sheet is dropped. The number is cast unchecked: 2 becomes Dismissed,
    // while one outside 0 to 3 matches no case in Answer and logs nothing.
    if (sheet) sheet->Answer(WebShareSheet::Outcome(outcome));
}

WebShareSheet::WebShareSheet(Engine& engine) : engine_(engine) { sheet = this; }

WebShareSheet::~WebShareSheet() {
    // A sheet made later may have taken the pointer over, and must keep it.
    if (sheet == this) sheet = nullptr;
}

void WebShareSheet::Share(const ShareRequest& request) {
    tessaline_web_share(request.text.c_str(), request.url.c_str(),
                        request.files.empty() ? "" : request.files.front().c_str());
}

void WebShareSheet::Answer(Outcome outcome) {
    // The answer comes from a promise, between two frames: the game hears of it in the next one.
    engine_.mainThread.Post([this, outcome] {
        switch (outcome) {
            case Outcome::Shared:
                engine_.log.Info("Share: handed to the browser's share sheet");
                break;
            case Outcome::Dismissed:
                engine_.log.Info("Share: dismissed");
                break;
            case Outcome::Copied:
                engine_.log.Info("Share: the text and the link are on the clipboard");
                // Without service screens the log line is the only notice.
                if (engine_.services.serviceScreens)
                    engine_.services.serviceScreens->ShowMessage("Text and link copied to the clipboard.", kMessageSeconds);
                break;
            case Outcome::Failed:
                engine_.log.Error("Share: this browser could neither share nor copy the text");
                break;
        }
    });
}
