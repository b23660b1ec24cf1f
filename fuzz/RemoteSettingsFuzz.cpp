// The remote settings' answer on any bytes, as the server or the cache may hand it over:
// settings or a refusal with its reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop/RemoteSettingsAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto settings = RemoteSettingsAnswer::Parse(text, why);
    // A refusal always says why: the log line is all the player's report has.
    if (!settings && why.empty()) __builtin_trap();
    return 0;
}
