#include "scene/AudioScene.h"

#include "platform/Engine.h"
#include "ui/AudioManager.h"

void AudioScene::Build(Engine& e) {
    SceneObject* audioObj = e.CreateObject("AudioManager");
    audioObj->AddComponent<AudioManager>();
}
