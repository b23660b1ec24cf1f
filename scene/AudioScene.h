#pragma once

#include "scene/Panels.h"

class Engine;
class AudioManager;

// The sound of the scene: the audio manager, its players and clips, and the music, sound and
// vibration toggles of the home panel's settings menu that the panel builder made.
namespace AudioScene {
AudioManager* Build(Engine& engine, const Panels::Built& panels);
}  // namespace AudioScene
