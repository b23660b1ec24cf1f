// The labels' rich-text parser on any text: runs that cover the text, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/Ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto runs = ParseRichText(text, Color{1, 1, 1, 1}, 40);
    size_t letters = 0;
    for (const auto& run : runs) letters += run.text.size();
    // Tags only take letters away.
    if (letters > text.size()) __builtin_trap();
    return 0;
}
