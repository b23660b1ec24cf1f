#include "core/BlockSeter.h"

#include "core/GamePlay.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TouchBox.h"

void BlockSeter::Start() { TakeMaterial(); }

void BlockSeter::TakeMaterial() {
    // Taken once, before anything paints the cubes: a queue made late in a frame (a resumed
    // game's, inside the fade's completion) is checked, and may be greyed, before its first frame.
    if (myMaterial) return;
    if (SceneObject* first = gameObject().GetChild(0))
        if (auto* mr = first->GetComponent<MeshRenderer>()) myMaterial = mr->material;
}

namespace {
// Calls f(k, a, b) for the k-th filled cell [a, b], in child order.
template <class F>
void ForFilled(const BlockMatrix& m, F f) {
    size_t k = 0;
    for (int a = 0; a < SizeX(m); ++a)
        for (int b = 0; b < SizeY(m); ++b)
            if (m[size_t(a)][size_t(b)] != 0) f(k++, a, b);
}
}  // namespace

void BlockSeter::ArengeBlock() {
    if (!blockArray) return;
    const float d0 = float(SizeX(*blockArray)), d1 = float(SizeY(*blockArray));
    ForFilled(*blockArray, [&](size_t k, int a, int b) {
        if (SceneObject* cube = gameObject().GetChild(k))
            cube->localPosition = {(float(a) - d0 * 0.5f) * 1.25f, 0.5f, (float(b) - d1 * 0.5f) * 1.25f};
    });
}

void BlockSeter::BlockDeSelect() {
    ArengeBlock();
    if (auto* box = gameObject().GetComponent<TouchBox>()) box->center = {-0.5f, 0.5f, -0.5f};
}

void BlockSeter::BlockSelect() {
    if (!blockArray) return;
    ForFilled(*blockArray, [&](size_t k, int a, int b) {
        if (SceneObject* cube = gameObject().GetChild(k))
            cube->localPosition = {float(a) * 1.5f, 0.5f, float(b) * 1.5f};
    });
    if (auto* box = gameObject().GetComponent<TouchBox>())
        box->center = {(float(SizeX(*blockArray)) - 1) * 0.5f, 0.5f, (float(SizeY(*blockArray)) - 1) * 0.5f};
}

void BlockSeter::ObjPlaced() {
    TakeMaterial();
    for (auto& child : gameObject().children())
        if (auto* mr = child->GetComponent<MeshRenderer>()) mr->material = myMaterial;
}

void BlockSeter::ObjNotPlaced() {
    TakeMaterial();
    GamePlay* gp = GamePlay::I();
    for (auto& child : gameObject().children())
        if (auto* mr = child->GetComponent<MeshRenderer>()) mr->material = gp ? gp->notPlacedMaterial : nullptr;
}
