#pragma once

#include <functional>
#include <string>
#include <vector>

// Device and app services the game asks for: vibration, links, quitting, the app's identity.
// Requests are passed to the backend; vibrations are told to an observer as well (scripted
// play and the tests), and links are recorded.
class Device {
public:
    void Vibrate(int milliseconds) {
        if (vibrationObserver) vibrationObserver(milliseconds);
        if (onVibrate) onVibrate(milliseconds);
    }
    void OpenURL(const std::string& url) {
        openedUrls.push_back(url);
        if (onOpenURL) onOpenURL(url);
    }
    void Quit() {
        quitRequested = true;
        if (onQuit) onQuit();
    }

    std::string version;  // the game's version: the session sets it from the build
    std::string packageId = "com.tessaline.game";

    std::vector<std::string> openedUrls;
    bool quitRequested = false;

    std::function<void(int)> onVibrate;
    std::function<void(int)> vibrationObserver;
    std::function<void(const std::string&)> onOpenURL;
    std::function<void()> onQuit;
};
