/*
 * Loads libcurl at run time, looks up the functions requests call, and supplies the two callbacks
 * a transfer gives it. Get does the loading under a once-flag, so threads asking at the same
 * moment wait for a single attempt and share its result, good or bad. Receive and Progress run
 * inside easyPerform and work on the CurlTransfer passed as their data pointer.
 */
#include "platform/desktop/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

const CurlLibrary* CurlLibrary::Get(std::string& error) {
    static CurlLibrary curl;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            failure = std::string("the HTTP client cannot start (") + (why ? why : "libcurl.so.4 is missing") + ")";
            return;
        }
        bool found = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            found = found && fn;
        };
        get(curl.globalInit, "curl_global_init");
        get(curl.easyInit, "curl_easy_init");
        get(curl.easySetopt, "curl_easy_setopt");
        get(curl.easyPerform, "curl_easy_perform");
        get(curl.easyGetinfo, "curl_easy_getinfo");
        get(curl.easyStrerror, "curl_easy_strerror");
        get(curl.easyCleanup, "curl_easy_cleanup");
        get(curl.slistAppend, "curl_slist_append");
        get(curl.slistFreeAll, "curl_slist_free_all");
        // The short circuit matters: globalInit is called only when every symbol was found, so it
        // cannot be a null pointer here.
        if (!found || curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            failure = "the HTTP client cannot start (libcurl.so.4 is not a usable libcurl)";
            curl.easyInit = nullptr;
        }
    });
    error = failure;
    return failure.empty() ? &curl : nullptr;
}

size_t CurlTransfer::Receive(char* data, size_t size, size_t count, void* transfer) {
    auto* t = static_cast<CurlTransfer*>(transfer);
    size_t n = size * count;
    // Tested before appending, so body never passes maxBytes: with a limit of 10 and 8 bytes held,
    // a piece of 3 is refused whole and body stays at 8.
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    t->body.append(data, n);
    return n;
}

int CurlTransfer::Progress(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<CurlTransfer*>(transfer);
    // Any value but 0 makes libcurl abort the transfer; a null cancel means it cannot be
    // cancelled.
    return t->cancel && t->cancel->load() ? 1 : 0;
}
