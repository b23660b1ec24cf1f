#pragma once

#include <functional>
#include <string>
#include <vector>

// Device and app services the game asks for: vibration, links, quitting, the app's identity.
// Requests are recorded (tests and scripted play read them) and passed to the backend.
class Device {
public:
    void Vibrate(int milliseconds) {
        vibrations.push_back(milliseconds);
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

    std::string version = "1.0.0";
    std::string packageId = "com.tessaline.game";

    std::vector<int> vibrations;
    std::vector<std::string> openedUrls;
    bool quitRequested = false;

    std::function<void(int)> onVibrate;
    std::function<void(const std::string&)> onOpenURL;
    std::function<void()> onQuit;
};
