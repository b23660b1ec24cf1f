// The saved game's loader on any bytes: a record or a refusal, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persistence/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    // The scene's themes give the block materials; a few more or less must not matter.
    for (size_t materials : {size_t(0), size_t(9)}) {
        auto record = GameData::FromText(text, materials, why);
        // What loads writes back as the same record.
        if (record) {
            auto again = GameData::FromText(record->ToText(), materials, why);
            if (!again || again->ToText() != record->ToText()) __builtin_trap();
        }
    }
    return 0;
}
