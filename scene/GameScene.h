#pragma once

#include <string>

class Engine;

// The game scene as an editor would hold it: templates, materials, clips, the board's place,
// the camera, the managers and the interface. The game and the tests build the same scene.
namespace GameScene {
// assetDir holds the shipped files (the share picture); empty: the scene goes without them.
void Build(Engine& engine, const std::string& assetDir = "");
}  // namespace GameScene
