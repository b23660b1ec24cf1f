#include "platform/web/WebHttpClient.h"

#include <emscripten.h>

#include "platform/engine/Engine.h"

// The page's side (WebLibrary.js): starts the fetch and answers with tessaline_http_answered.
extern "C" void tessaline_web_fetch(int id, const char* method, const char* url, const char* body, const char* bearer,
                                    int timeoutMs);

namespace {
WebHttpClient* current = nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void tessaline_http_answered(int id, int status, const char* body, int retryAfter) {
    if (current) current->Answered(id, HttpAnswer{status, body ? body : "", retryAfter});
}

WebHttpClient::WebHttpClient(Engine& engine, std::string address, int timeoutMs)
    : engine_(engine), address_(std::move(address)), timeoutMs_(timeoutMs) {
    while (!address_.empty() && address_.back() == '/') address_.pop_back();
    current = this;
}

WebHttpClient::~WebHttpClient() {
    // Answers still on their way find no one and are dropped.
    if (current == this) current = nullptr;
}

void WebHttpClient::Send(HttpRequest request, std::function<void(HttpAnswer)> done) {
    const int id = ++lastId_;
    waiting_[id] = std::move(done);
    const std::string url = address_ + request.path;
    tessaline_web_fetch(id, request.method.c_str(), url.c_str(), request.body.c_str(), request.bearer.c_str(),
                        timeoutMs_);
}

void WebHttpClient::Answered(int id, HttpAnswer answer) {
    auto found = waiting_.find(id);
    if (found == waiting_.end()) return;
    std::function<void(HttpAnswer)> done = std::move(found->second);
    waiting_.erase(found);
    if (!done) return;
    // The browser answered between frames; the game hears of it where every service's answer
    // comes, at the start of the next one.
    engine_.mainThread.Post(
        [done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
}
