#include "platform/input/Clipboard.h"
#include "platform/services/ClipboardShareSheet.h"

#include "platform/engine/Engine.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/Log.h"

void ClipboardShareSheet::Share(const ShareRequest& request) {
    // The text ends with its own line break, so the link stands on a line of its own.
    engine_.services.clipboard->SetText(request.text + request.url);
    std::string message = "Text and link copied to the clipboard.";
    if (!request.files.empty()) message += "\nPicture: " + request.files.front();
    engine_.log.Info("Share: the text and the link are on the clipboard");
    if (engine_.services.serviceScreens) engine_.services.serviceScreens->ShowMessage(message, kMessageSeconds);
}
