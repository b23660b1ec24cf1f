#pragma once

#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"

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
};
