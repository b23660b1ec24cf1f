#include "services/ShareOnSocialMedia.h"

#include <functional>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Texture.h"
#include "platform/services/ShareSheet.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

void ShareOnSocialMedia::ShareGame() { StartCoroutine(TakeScreenshotAndShare()); }

std::string ShareOnSocialMedia::SharedText() const {
    return gameName + "\n" + shoreDiscription + "\n\n" + messageText + "\n";
}

const std::string& ShareOnSocialMedia::Png(const Texture& picture) {
    // The same picture with the same pixels gives the same bytes; hashing them is far quicker
    // than encoding them, and catches a picture painted over in place.
    size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(picture.rgba.data()), picture.rgba.size()));
    if (encoded_.picture != &picture || encoded_.width != picture.width || encoded_.height != picture.height ||
        encoded_.pixelsHash != hash || encoded_.png.empty())
        encoded_ = {&picture, picture.width, picture.height, hash, picture.EncodeToPNG()};
    return encoded_.png;
}

Routine ShareOnSocialMedia::TakeScreenshotAndShare() {
    co_await WaitForEndOfFrame{};
    Engine& e = engine();
    std::string path = e.paths.cache + "/sharedImage.png";
    // A failed step ends the share there; the player sees nothing and nothing has changed.
    if (!image && !imageFile.empty()) {
        std::string why;
        image = Texture::LoadPng(imageFile, why);
        if (!image) {
            e.log.Error("Share: " + why);
            co_return;
        }
    }
    const std::string& png = image ? Png(*image) : encoded_.png;
    if (!image || png.empty()) {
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
    // The setting ends in "id=": the link that leads to the game is the one the rate button
    // opens, with the package identifier after it.
    request.AddFile(path).SetText(SharedText()).SetUrl(e.appSettings.Get("storePageLink") + e.device.packageId);
    e.services.shareSheet->Share(request);
}
