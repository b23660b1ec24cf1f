#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/services/OnlineBoard.h"

class Engine;

// Requests to the score service from the page, with the browser's fetch: the page's own thread
// sends them and the browser answers later; each answer is handed to the game at the start of
// the next frame, so nothing ever waits in one. A request the browser cannot make (no network,
// refused, not allowed from this page) or that takes longer than the timeout answers status 0.
class WebHttpClient : public HttpClient {
public:
    static constexpr int kTimeoutMs = 10000;
    // `address`: the service's address, "https://scores.example" (a trailing slash is dropped).
    WebHttpClient(Engine& engine, std::string address, int timeoutMs = kTimeoutMs);
    ~WebHttpClient() override;
    WebHttpClient(const WebHttpClient&) = delete;
    WebHttpClient& operator=(const WebHttpClient&) = delete;

    void Send(HttpRequest request, std::function<void(HttpAnswer)> done) override;
    // From the page: the answer to request `id`.
    void Answered(int id, HttpAnswer answer);

private:
    Engine& engine_;
    std::string address_;
    int timeoutMs_;
    int lastId_ = 0;
    std::map<int, std::function<void(HttpAnswer)>> waiting_;
};
