// UIManager's update prompt: a newer version announced by the remote settings.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "ui/UIManager.h"

namespace {
constexpr size_t kVersionShown = 32;  // characters of the remote version on the prompt

// Characters, not bytes: a version written with other scripts counts as the player reads it.
size_t Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void UIManager::CheckUpdateAvialable(std::string remotVersionData) {
    engine().log.Info("remotVersionData:" + remotVersionData +
                      " Length:" + std::to_string(Characters(remotVersionData)));
    const std::string& running = engine().device.version;
    // Too short to be a version (absent, or "1.1"): taken as the running one, so no prompt.
    if (Characters(remotVersionData) < 5) remotVersionData = running;
    // Any difference counts, an older remote version too: the remote settings say what is current.
    if (remotVersionData == running) {
        updatePanel->SetActive(false);
        return;
    }
    updatePanel->SetActive(true);
    // The version is the server's text: shown as it is (its '<' opens no tag here) and cut, so
    // that neither its content nor its length can restyle the message or stall the frame.
    updateMessageText->text =
        "<color=yellow>New Update !</color>\n <size=60> We've made changes to the game that will improve your "
        "experience\nV" +
        RichTextLiteral(ShownText(remotVersionData, kVersionShown)) + "</size>";
}

void UIManager::UpdateButton() {
    RateUsButton();
    updatePanel->SetActive(false);
}
