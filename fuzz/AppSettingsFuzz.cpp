// The app settings loader on any file: the values or the defaults, never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "platform/storage/AppSettings.h"
#include "platform/storage/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = WriteFuzzFile("settings.json", data, size);
    Log log;
    AppSettings settings;
    settings.Set("LeaderBoardId", "default");
    settings.Load(path, &log);
    settings.Get("LeaderBoardId");
    settings.Get("RateUsLink");
    return 0;
}
