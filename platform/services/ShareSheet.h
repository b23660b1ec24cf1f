#pragma once

#include <string>
#include <utility>
#include <vector>

// What goes to the share sheet: files, a text and a link.
class ShareRequest {
public:
    ShareRequest& AddFile(std::string path) {
        files.push_back(std::move(path));
        return *this;
    }
    ShareRequest& SetText(std::string t) {
        text = std::move(t);
        return *this;
    }
    ShareRequest& SetUrl(std::string u) {
        url = std::move(u);
        return *this;
    }
    std::vector<std::string> files;
    std::string text;
    std::string url;
};

// The platform's share sheet: opens over the game; the player picks where it goes or dismisses it.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Share(const ShareRequest& request) = 0;
};
