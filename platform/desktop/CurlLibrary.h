#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <string>

// libcurl is opened when the first request needs it, on that request's own thread: linked to the
// program it would bring some thirty libraries (TLS, Kerberos, LDAP...) into every start,
// about a tenth of the time to the first frame and 6 MiB, for requests most runs never make.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;

    // The library, or null (with the reason) when it cannot be opened. Opened once per process
    // and never closed; its global set-up runs once, before any transfer.
    static const CurlLibrary* Get(std::string& error);
};

// One transfer's answer as it arrives: the body up to a limit (past it the transfer stops), the
// delay a 429 asks for, and a flag that ends the transfer from another thread.
struct CurlTransfer {
    std::string body;
    size_t maxBytes;
    bool tooLarge = false;
    int retryAfter = 0;  // seconds; read by a header callback where the caller wants it
    const std::atomic<bool>* cancel;

    // For CURLOPT_WRITEFUNCTION and CURLOPT_XFERINFOFUNCTION, with the transfer as their data.
    static size_t Receive(char* data, size_t size, size_t count, void* transfer);
    static int Progress(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};
