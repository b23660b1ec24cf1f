#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

struct Texture;

// Hands the share sheet a picture of the game, a short text and the store page link.
class ShareOnSocialMedia : public ComponentOf<ShareOnSocialMedia> {
public:
    std::shared_ptr<const Texture> image;
    std::string gameName = "Tessaline3D";
    std::string shoreDiscription = "The goal  is simple to make horizonatal row or verticle row,";
    std::string messageText = "share with your friends,";
    std::string gameLink;  // the store page link, set by the scene from the app's settings
    // Where `image` comes from when it is not set: decoded at the first share, since the picture
    // is large in memory (8 MiB) and slow to decode, and most runs never share.
    std::string imageFile;

    void ShareGame();
    // The text that goes with the picture.
    std::string SharedText() const;

private:
    Routine TakeScreenshotAndShare();
    // The PNG bytes of the picture last shared, with what they were made from: encoding the
    // full-screen picture takes a noticeable moment, and it rarely changes between shares.
    struct Encoded {
        const Texture* picture = nullptr;
        int width = 0, height = 0;
        size_t pixelsHash = 0;
        std::string png;
    };
    Encoded encoded_;
    const std::string& Png(const Texture& picture);
};
