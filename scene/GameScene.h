#pragma once

class Engine;

// The game scene as an editor would hold it: templates, materials, clips, the board's place,
// the camera, the managers and the interface. The game and the tests build the same scene.
namespace GameScene {
void Build(Engine& engine);
}
