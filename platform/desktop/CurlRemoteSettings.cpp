/*
 * Fetches the settings at most once, on a worker thread, and serves them as strings, starting from
 * the file kept by an earlier run. The constructor loads that file; FetchConfigs starts the
 * thread, which runs Fetch and posts its Outcome to the main thread's queue. There Finish parses
 * it, replaces the values and the file, and Answer tells the listeners. The worker itself touches
 * neither values_ nor listeners_, so these need no lock while the other methods stay on the main
 * thread.
 */
#include "platform/desktop/CurlRemoteSettings.h"

#include "platform/desktop/CurlLibrary.h"
#include "platform/desktop/RemoteSettingsAnswer.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

CurlRemoteSettings::CurlRemoteSettings(Engine& engine, std::string url, std::string cacheFile, Limits limits)
    : engine_(engine), url_(std::move(url)), cacheFile_(std::move(cacheFile)), limits_(std::move(limits)) {
    // The cache holds what a fetch accepted, so it is never larger than a fetch may be.
    Files::Reading cached = Files::Read(cacheFile_, limits_.maxBytes);
    // A result that is neither Failed nor ok is passed over in silence, and values_ stays empty.
    if (cached.status == Files::Reading::Status::Failed) {
        engine_.log.Error("Remote settings: " + cached.error);
    } else if (cached.ok()) {
        std::string why;  // not logged: a damaged cache is simply not used
        if (auto values = RemoteSettingsAnswer::Parse(cached.text, why)) {
            values_ = std::move(*values);
            cached_ = true;
        } else {
            engine_.log.Error("Remote settings: the cached settings in " + cacheFile_ + " are damaged; ignored");
        }
    }
}

CurlRemoteSettings::~CurlRemoteSettings() {
    // Raised before the join, so that Progress aborts a running transfer and the join need not
    // wait out the time limit. Jobs already queued hold shared_ themselves and read the flag
    // before they touch this object.
    shared_->cancel = true;
    if (worker_.joinable()) worker_.join();
}

int CurlRemoteSettings::AddFetchCompletedListener(Listener listener) {
    // Handles count up from 1 and are not used again after a removal, so an old handle cannot
    // remove a newer listener.
    listeners_[++lastHandle_] = std::move(listener);
    return lastHandle_;
}

void CurlRemoteSettings::RemoveFetchCompletedListener(int handle) { listeners_.erase(handle); }

std::string CurlRemoteSettings::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

CurlRemoteSettings::Outcome CurlRemoteSettings::Fetch(const std::string& url, const Limits& limits,
                                                      const std::atomic<bool>* cancel) {
    Outcome out;
    const CurlLibrary* lib = CurlLibrary::Get(out.error);
    if (!lib) return out;
    // This local hides libcurl's function of the same name, so the calls below go through the
    // loaded pointer and need no symbol at link time.
    auto curl_easy_setopt = lib->easySetopt;
    CURL* curl = lib->easyInit();
    if (!curl) {
        out.error = "the HTTP client cannot start";
        return out;
    }
    CurlTransfer t{{}, limits.maxBytes, false, 0, cancel};
    char errbuf[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlTransfer::Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CurlTransfer::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // threads and signals do not mix
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    // Refuses an answer whose announced length is over the limit; Receive catches one that
    // announces none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    // Only the web, and its certificates and host names checked.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!limits.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
    // A status of 400 or more becomes an error, so an error page is not parsed as settings.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tessaline");
    CURLcode rc = lib->easyPerform(curl);
    if (rc == CURLE_OK) {
        out.ok = true;
        out.body = std::move(t.body);
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        out.error = "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
    } else {
        // The buffer holds the more detailed message, but stays empty when libcurl wrote none;
        // then the general text for the code is used.
        out.error = *errbuf ? errbuf : lib->easyStrerror(rc);
    }
    lib->easyCleanup(curl);
    return out;
}

void CurlRemoteSettings::FetchConfigs(const UserAttributes&, const AppAttributes&) {
    // The attributes are all empty; a plain GET says as much.
    if (url_.empty()) {
        // Even with nothing to fetch the answer is posted, not given at once, so listeners are not
        // called from inside FetchConfigs.
        std::shared_ptr<Shared> shared = shared_;
        engine_.mainThread.Post([this, shared] {
            if (!shared->cancel) Answer(cached_ ? ConfigOrigin::Cached : ConfigOrigin::Default);
        });
        return;
    }
    // A finished thread stays joinable until the destructor joins it, so a later call returns here
    // and calls no listener.
    if (worker_.joinable()) return;  // one fetch per launch
    std::shared_ptr<Shared> shared = shared_;
    MainThreadQueue* mainThread = &engine_.mainThread;
    std::string url = url_;
    Limits limits = limits_;
    worker_ = std::thread([this, shared, mainThread, url, limits] {
        Outcome outcome = Fetch(url, limits, &shared->cancel);
        if (shared->cancel) return;
        mainThread->Post([this, shared, outcome] {
            if (!shared->cancel) Finish(outcome);
        });
    });
}

void CurlRemoteSettings::Finish(const Outcome& outcome) {
    std::optional<RemoteSettingsAnswer::Settings> fresh;
    std::string why;
    if (!outcome.ok) {
        engine_.log.Error("Remote settings: " + url_ + ": " + outcome.error);
    } else if (!(fresh = RemoteSettingsAnswer::Parse(outcome.body, why))) {
        engine_.log.Error("Remote settings: " + url_ + " answered with " + why);
    } else {
        values_ = std::move(*fresh);
        cached_ = false;
        // The text is kept as it was received, so the constructor can put it through the same
        // Parse. A failed write costs only the next run, as the values are already in force.
        if (!Files::WriteAtomic(cacheFile_, outcome.body, &why))
            engine_.log.Error("Remote settings: cannot keep them for the next run: " + why);
        Answer(ConfigOrigin::Remote);
        return;
    }
    // The last good settings stay in force.
    Answer(cached_ ? ConfigOrigin::Cached : ConfigOrigin::Default);
}

void CurlRemoteSettings::Answer(ConfigOrigin origin) {
    // A copy, so a listener may add or remove listeners while the loop runs; one removed meanwhile
    // is still called this time.
    auto listeners = listeners_;
    for (auto& [handle, listener] : listeners) listener(ConfigResponse{origin});
}
