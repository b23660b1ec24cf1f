#pragma once

#include <vector>

#include "scene/Panels.h"
#include "ui/Theme.h"

class Engine;
class GamePlay;
class ThemeManager;

// The theme manager and the theme panel's buttons, wired to what the panel builder made and
// to the game controller's tile materials.
namespace ThemeScene {
ThemeManager* Build(Engine& engine, const std::vector<ThemePtr>& themes, const Panels::Built& panels,
                    const GamePlay& gamePlay);
}
