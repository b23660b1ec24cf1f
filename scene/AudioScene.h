#pragma once

class Engine;
class AudioManager;

// The sound of the scene: the audio manager, its players and clips, and its toggle buttons.
namespace AudioScene {
void Build(Engine& engine);
// Points the manager at the music, sound and vibration toggles of the home panel's settings
// menu, found by name; a toggle the interface does not have stays unconnected.
void ConnectToggles(Engine& engine, AudioManager& audioManager);
}  // namespace AudioScene
