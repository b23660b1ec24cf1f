#pragma once

class Engine;
class SceneObject;

// The interface of the scene: the canvas with UIManager, the panels and the fade curtain.
namespace Panels {
SceneObject* Build(Engine& engine);
}
