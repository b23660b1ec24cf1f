#pragma once

class Engine;

// The sound of the scene: the audio manager, its players and clips, and its toggle buttons.
namespace AudioScene {
void Build(Engine& engine);
}
