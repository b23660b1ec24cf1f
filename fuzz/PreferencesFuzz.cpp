// The preferences loader on any file: the values it holds or the defaults, never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "platform/storage/Log.h"
#include "platform/storage/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = WriteFuzzFile("prefs.json", data, size);
    Log log;
    Preferences prefs;
    prefs.Open(path, &log);
    for (const char* key : {"Tutorial", "HighScore", "Music", "Sound", "Vaibrate", "CurentTheme"}) {
        prefs.GetInt(key, 1);
        prefs.GetString(key, "");
    }
    return 0;
}
