#pragma once

#include <string>
#include <vector>

#include "platform/services/OnlineBoard.h"

class Engine;

// What the page keeps for the score service: the player's credentials and the submissions not
// yet sent, in one small file of the data directory, which the page copies to IndexedDB as it
// does the saved game, the moment it is written. Each service address has its own part of the
// file: the secret one service issued is never sent to another, and a page pointed at another
// service for a while leaves the first one's player and queue as they were.
class WebOnlineStore : public OnlineStore {
public:
    WebOnlineStore(Engine& engine, std::string path, std::string address);

    void Load(std::function<void(std::optional<OnlineCredentials>, std::vector<QueuedSubmission>)> done) override;
    void SaveCredentials(const OnlineCredentials& credentials) override;
    void Queue(const std::string& body, std::function<void(long long id)> done) override;
    void ForgetCredentials() override;
    void Postpone(long long id, int attempts, long long nextTry) override;
    void Remove(long long id) override;

private:
    void Read();
    void Write();
    Engine& engine_;
    std::string path_, address_;
    bool read_ = false;
    std::optional<OnlineCredentials> credentials_;
    std::vector<QueuedSubmission> queue_;
    long long lastId_ = 0;
};
