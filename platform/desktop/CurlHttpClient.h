#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "platform/engine/Worker.h"
#include "platform/services/OnlineBoard.h"

class MainThreadQueue;

// HTTP requests to one service with libcurl on worker threads, so that no frame waits on the
// network; each answer is handed to the main thread. Each lane has a thread of its own, on which
// its requests go one after another: a submission the service sits on for the whole time limit
// holds up no seed and no board. A request that finds no service, or none within the time
// limits, answers with status 0.
class CurlHttpClient : public HttpClient {
public:
    struct Limits {
        long connectTimeoutMs = 5000;
        long timeoutMs = 15000;
        size_t maxBytes = 256 * 1024;  // a board of 100 rows is a few kilobytes
    };
    // `address`: the service's root, "http://127.0.0.1:8420"; a request's path follows it.
    CurlHttpClient(MainThreadQueue& mainThread, std::string address, Limits limits);
    CurlHttpClient(MainThreadQueue& mainThread, std::string address)
        : CurlHttpClient(mainThread, std::move(address), Limits{}) {}
    ~CurlHttpClient() override;

    void Send(HttpRequest request, std::function<void(HttpAnswer)> done) override;

    // One request, blocking: for the worker thread.
    static HttpAnswer Perform(const std::string& address, const HttpRequest& request, const Limits& limits,
                              const std::atomic<bool>* cancel, std::string* error = nullptr);

private:
    MainThreadQueue& mainThread_;
    std::string address_;
    Limits limits_;
    // Shared with the jobs: once the client goes, their answers are not posted.
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::array<Worker, 3> lanes_;  // by HttpLane; last: they stop before what their jobs use goes
};
