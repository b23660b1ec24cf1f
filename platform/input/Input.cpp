/*
 * Turns keys into words and back through one table, so the two directions agree.
 */
#include "platform/input/Input.h"

#include <utility>

namespace {
constexpr std::pair<const char*, Key> kNames[] = {
    {"back", Key::Back},           {"s", Key::S},         {"l", Key::L},         {"d", Key::D},    {"tab", Key::Tab},
    {"shift+tab", Key::ShiftTab},  {"enter", Key::Enter}, {"space", Key::Space}, {"up", Key::Up},  {"down", Key::Down},
    {"left", Key::Left},           {"right", Key::Right}, {"1", Key::Num1},      {"2", Key::Num2}, {"3", Key::Num3},
    {"backspace", Key::Backspace}, {"paste", Key::Paste}};
}  // namespace

const char* KeyName(Key k) {
    for (auto& [name, key] : kNames)
        if (key == k) return name;
    // Only a value with no row, such as Key::Count, gets here.
    return "back";
}

bool KeyByName(const std::string& name, Key& k) {
    for (auto& [n, key] : kNames)
        if (name == n) {
            k = key;
            return true;
        }
    // Matching is exact ("Tab" is not "tab"), and a miss leaves k untouched.
    return false;
}
