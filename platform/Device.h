#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Device and app services the game asks for: vibration, links, quitting, the app's identity.
// Requests are recorded (tests and scripted play read them) and passed to the backend.
class Device {
public:
    void Vibrate(int milliseconds) {
        vibrations.push_back(milliseconds);
        if (vibrations.size() > kVibrationsKept) vibrations.pop_front();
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

    // The vibrations asked for, for tests and scripted play; only the latest are kept.
    static constexpr size_t kVibrationsKept = 10000;
    std::deque<int> vibrations;
    // The vibrations so far, which are then forgotten.
    std::vector<int> TakeVibrations() {
        std::vector<int> out(vibrations.begin(), vibrations.end());
        vibrations.clear();
        return out;
    }
    std::vector<std::string> openedUrls;
    bool quitRequested = false;

    std::function<void(int)> onVibrate;
    std::function<void(const std::string&)> onOpenURL;
    std::function<void()> onQuit;
};
