#pragma once

#include <vector>

#include "ui/Theme.h"

class Engine;
class ThemeManager;

// The theme manager and the theme panel's buttons, wired to the scene built so far: the
// panels and their buttons are found by name, and whatever is missing stays unwired.
namespace ThemeScene {
ThemeManager* Build(Engine& engine, const std::vector<ThemePtr>& themes);
}
