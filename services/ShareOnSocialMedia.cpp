#include "services/ShareOnSocialMedia.h"

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/ShareSheet.h"
#include "platform/Texture.h"

void ShareOnSocialMedia::ShareGame() { StartCoroutine(TakeScreenshotAndShare()); }

std::string ShareOnSocialMedia::SharedText() const {
    return gameName + "\n" + shoreDiscription + "\n\n" + messageText + "\n";
}

Routine ShareOnSocialMedia::TakeScreenshotAndShare() {
    co_await WaitForEndOfFrame{};
    Engine& e = engine();
    std::string path = e.paths.cache + "/sharedImage.png";
    // A failed step ends the share there; the player sees nothing and nothing has changed.
    if (!image && !imageFile.empty()) {
        std::string why;
        image = Texture::LoadPng(imageFile, &why);
        if (!image) {
            e.log.Error("Share: " + why);
            co_return;
        }
    }
    std::string png = image ? image->EncodeToPNG() : "";
    if (png.empty()) {
        e.log.Error("Share: there is no picture to share");
        co_return;
    }
    std::string why;
    if (!Files::WriteAtomic(path, png, &why)) {
        e.log.Error("Share: " + why);
        co_return;
    }
    e.log.Info("ScreenShortPath:" + path);
    ShareRequest request;
    request.AddFile(path).SetText(SharedText()).SetUrl(e.appSettings.Get("storePageLink"));
    e.shareSheet->Share(request);
}
