/*
 * Sends HTTP requests through libcurl on worker lanes and hands the answers back through the main
 * thread's queue. Send picks a lane and queues a job; the job runs Perform, which blocks that lane
 * for one whole transfer, and then posts the answer with the caller's callback. A cancel flag
 * shared by the client, its jobs and the posted callbacks ties them together: once the destructor
 * sets it, callbacks that have not yet run are dropped.
 */
#include "platform/desktop/CurlHttpClient.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "platform/desktop/CurlLibrary.h"
#include "platform/engine/MainThread.h"

namespace {

// libcurl passes one header line at a time, without a terminating zero, so the value is copied
// before it is parsed. "Retry-After: 120" stores 120 and 100000 is cut to 86400; text without a
// leading number, zero and negatives are ignored. Returning anything but n would make libcurl
// abort the transfer.
size_t Header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransfer*>(user);
    size_t n = size * count;
    static constexpr char kName[] = "retry-after:";
    constexpr size_t kLength = sizeof kName - 1;
    if (n > kLength && strncasecmp(data, kName, kLength) == 0) {
        // Seconds only: the service never sends a date.
        std::string value(data + kLength, n - kLength);
        char* end = nullptr;
        long v = std::strtol(value.c_str(), &end, 10);
        if (end != value.c_str() && v > 0) t->retryAfter = int(std::min(v, 24L * 3600));
    }
    return n;
}

}  // namespace

// Trailing slashes go because Perform joins the address and the path as they are, so a path should
// bring its own leading slash.
CurlHttpClient::CurlHttpClient(MainThreadQueue& mainThread, std::string address, Limits limits)
    : mainThread_(mainThread), address_(std::move(address)), limits_(limits) {
    while (!address_.empty() && address_.back() == '/') address_.pop_back();
}

// The flag is set before the lanes are stopped, so a job that still gets to run returns at its
// first check.
CurlHttpClient::~CurlHttpClient() {
    // A request under way ends at once; those not begun are answered with nothing.
    *cancel_ = true;
    for (Worker& lane : lanes_) lane.Stop();
}

// Blocks until the transfer ends. An error status such as 404 still counts as an answer, with its
// status and body; only a failed transfer returns the default answer and, if error is not null,
// the reason.
HttpAnswer CurlHttpClient::Perform(const std::string& address, const HttpRequest& request, const Limits& limits,
                                   const std::atomic<bool>* cancel, std::string* error) {
    HttpAnswer out;
    std::string why;
    const CurlLibrary* lib = CurlLibrary::Get(why);
    if (!lib) {
        if (error) *error = why;
        return out;
    }
    // The local name hides libcurl's own function, so the calls below go through the pointer from
    // the loaded library.
    auto curl_easy_setopt = lib->easySetopt;
    CURL* curl = lib->easyInit();
    if (!curl) {
        if (error) *error = "the HTTP client cannot start";
        return out;
    }
    // Lives on the stack, which is enough because easyPerform returns only when the callbacks are
    // done with it.
    CurlTransfer t{{}, limits.maxBytes, false, 0, cancel};
    const std::string url = address + request.path;
    curl_slist* headers = nullptr;
    headers = lib->slistAppend(headers, "Accept: application/json");
    if (!request.body.empty() || request.method != "GET")
        headers = lib->slistAppend(headers, "Content-Type: application/json");
    // The secret goes in this header and nowhere else: never into a URL or a log line.
    std::string bearer = request.bearer.empty() ? std::string() : "Authorization: Bearer " + request.bearer;
    if (!bearer.empty()) headers = lib->slistAppend(headers, bearer.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // This changes only the verb; the POST fields below are what make libcurl send a body.
        // libcurl does not copy that body, so the request must outlive the transfer, and the
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlTransfer::Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CurlTransfer::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Despite its name this must be 0, or libcurl never calls the progress function.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // threads and signals do not mix
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    // Only the web, with certificates and host names checked; no redirects, which would carry
    // the secret to another address.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tessaline");
    CURLcode rc = lib->easyPerform(curl);
    if (rc == CURLE_OK) {
        long status = 0;
        lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        out.status = int(status);
        out.body = std::move(t.body);
        out.retryAfter = t.retryAfter;
    } else if (error) {
        *error = t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED ? "the answer is too large" : lib->easyStrerror(rc);
    }
    // The handle uses the header list without copying it, so the list is freed only once the
    // transfer is over.
    lib->slistFreeAll(headers);
    lib->easyCleanup(curl);
    return out;
}

void CurlHttpClient::Send(HttpRequest request, std::function<void(HttpAnswer)> done) {
    std::shared_ptr<std::atomic<bool>> cancel = cancel_;
    MainThreadQueue* mainThread = &mainThread_;
    // A lane number past the end falls to the last lane.
    Worker& lane = lanes_[std::min(size_t(request.lane), lanes_.size() - 1)];
    lane.Queue([this, cancel, mainThread, request = std::move(request), done = std::move(done)] {
        if (*cancel) return;
        HttpAnswer answer = Perform(address_, request, limits_, cancel.get());
        if (*cancel) return;
        // The closure holds the flag, the callback and the answer but not the client, so it can
        // still run after the client is gone; the shared flag then tells it to do nothing.
        mainThread->Post([cancel, done, answer = std::move(answer)] {
            if (!*cancel && done) done(answer);
        });
    });
}
