/*
 * Gives the destroy effect the material of the cell's first child and plays it, or hides that
 * child and resets its rotation; Call picks between them by name and returns false for other
 * names.
 */
#include "core/AnimationController.h"

#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/SceneObject.h"

void AnimationController::DestroyEffectPlay() {
    SceneObject* cube = gameObject().GetChild(0);
    if (!destroyEffect) return;
    if (cube)
        if (auto* mr = cube->GetComponent<MeshRenderer>()) destroyEffect->material = mr->material;
    destroyEffect->Play();
}

void AnimationController::DisableObject() {
    if (SceneObject* cube = gameObject().GetChild(0)) {
        cube->SetActive(false);
        // Without this the cube would keep its last rotation when shown again.
        cube->localRotation = Quat::Identity();
    }
}

bool AnimationController::Call(std::string_view name) {
    if (name == "DestroyEffectPlay") {
        DestroyEffectPlay();
        return true;
    }
    if (name == "DisableObject") {
        DisableObject();
        return true;
    }
    return false;
}
