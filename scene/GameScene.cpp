#include "scene/GameScene.h"

#include <cmath>
#include <string>

#include "core/AnimationController.h"
#include "core/GamePlay.h"
#include "persistence/SaveData.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/Texture.h"
#include "platform/TouchBox.h"
#include "scene/AudioScene.h"
#include "scene/Palette.h"
#include "scene/Panels.h"
#include "scene/ServiceOverlay.h"
#include "scene/ThemeScene.h"
#include "scene/Themes.h"
#include "services/LeaderBoard.h"
#include "services/NotifiacationManger.h"
#include "services/RemotConfig.h"
#include "services/ShareOnSocialMedia.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

namespace {

constexpr float kBoardCube = 1.3f;
constexpr float kPieceCube = 1.2f;

SceneObject* AddMesh(Engine& e, SceneObject* parent, const std::string& name, Mesh mesh, MaterialPtr m, Vec3 scale,
                     Vec3 pos = {}) {
    SceneObject* o = e.CreateObject(name, parent);
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->mesh = mesh;
    mr->material = std::move(m);
    o->localScale = scale;
    o->localPosition = pos;
    return o;
}

// A gentle rocking of a cell whose line the drop would complete; loops until stopped.
AnimationClipPtr VibrateClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Vibrate";
    clip->length = 0.24f;
    clip->loop = true;
    clip->sample = [](SceneObject& cell, float t) {
        float w = std::sin(t / 0.24f * 6.2831853f);
        cell.localRotation = Quat::Euler(w * 5.f, 0, -w * 5.f);
    };
    return clip;
}

// A cleared cell: the burst starts at once, the cube pops up a little and shrinks away, and is
// hidden when the clip ends.
AnimationClipPtr DestroyClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "BlockDestory";
    clip->length = 0.3f;
    clip->sample = [](SceneObject& cell, float t) {
        SceneObject* cube = cell.GetChild(0);
        if (!cube) return;
        float k = std::min(1.f, t / 0.3f);
        if (k >= 1) {
            cube->localScale = Vec3::One() * kBoardCube;  // whole again for the next time it shows
            return;
        }
        float s = k < 0.25f ? 1 + 0.5f * k : (1.125f) * (1 - (k - 0.25f) / 0.75f);
        cube->localScale = Vec3::One() * (kBoardCube * s);
        cube->localRotation = Quat::Euler(0, 90 * k, 0);
    };
    clip->events = {{0.f, "DestroyEffectPlay"}, {0.3f, "DisableObject"}};
    return clip;
}

}  // namespace

void GameScene::Build(Engine& e, const std::string& assetDir) {
    // Materials.
    auto tileLight = MakeMaterial("TileLight", Palette::tileLight);
    auto tileDark = MakeMaterial("TileDark", Palette::tileDark);
    auto shadowMat = MakeMaterial("Shadow", Palette::shadow);
    auto notPlaced = MakeMaterial("NotPlaced", Palette::notPlaced);
    // The cubes of every theme, each colour a material and a template of its own.
    Themes::Catalogue themes = Themes::Build(e, kPieceCube);
    const std::vector<MaterialPtr>& cubeMats = themes.cubeMaterials;

    // Camera: orthographic, looking down on the board and the queue at an angle.
    SceneObject* camObj = e.CreateObject("Main Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = Palette::background;
    cam->orthographicSize = 12.f;
    cam->minimumWidth = 13.5f;  // the board and the queue with a margin, on the narrowest phones
    camObj->localRotation = Quat::Euler(52, 0, 0);
    Vec3 lookAt{5.25f, 0, 4.4f};  // board and queue a little below the middle, under the score
    camObj->localPosition = lookAt - cam->Forward() * 40.f;
    e.mainCamera = cam;

    // The ground that gives every pointer event its world point.
    SceneObject* ground = e.CreateObject("Ground");
    ground->AddComponent<HitPlane>();

    // Templates.
    auto tile = e.CreateTemplate("Tile");
    tile->localPosition = {0, -0.12f, 0};
    AddMesh(e, tile.get(), "TileMesh", Mesh::Tile, tileLight, {1.42f, 0.24f, 1.57f});

    auto cell = e.CreateTemplate("Cell");
    AddMesh(e, cell.get(), "Cube", Mesh::RoundedCube, cubeMats[0], Vec3::One() * kBoardCube,
            {0, kBoardCube * 0.5f - 1, 0});
    auto* anim = cell->AddComponent<Animation>();
    anim->clips = {DestroyClip(), VibrateClip()};
    auto* burst = cell->AddComponent<ParticleEffect>();
    // Over the top of the cube at its largest in the clear (an eighth bigger), by a particle's
    // half diagonal: a particle that starts inside the cube pokes its darker sides through the
    // top face as blotches.
    burst->startOffset = {0, kBoardCube * 0.5f - 1 + kBoardCube * 1.125f * 0.5f + burst->size * 0.87f, 0};
    cell->AddComponent<AnimationController>()->destroyEffect = burst;

    auto shadow = e.CreateTemplate("Shadow");
    shadow->localPosition = {0, 0.02f, 0};
    {
        auto* mr = shadow->AddComponent<MeshRenderer>();
        mr->mesh = Mesh::Tile;
        mr->material = shadowMat;
        mr->transparent = true;
        shadow->localScale = {1.3f, 0.04f, 1.45f};
    }

    // The services' screens go before the interface, so that their back key comes first.
    auto* overlay = e.CreateObject("ServiceScreens")->AddComponent<ServiceOverlay>();
    // The share picture is a shipped one; without it sharing stops before it starts.
    auto* share = e.CreateObject("ShareOnSocialMedia")->AddComponent<ShareOnSocialMedia>();
    share->gameLink = e.appSettings.Get("storePageLink");
    if (!assetDir.empty()) {
        std::string why;
        // Checked now, decoded at the first share.
        if (Texture::ProbePng(assetDir + "/share.png", &why))
            share->imageFile = assetDir + "/share.png";
        else
            e.log.Error("Share picture: " + why);
    }

    // The interface comes first: the game controller uses its panels when it becomes active.
    const Panels::Built panels = Panels::Build(e, share);
    overlay->canvas = panels.canvas;

    // Managers.
    SceneObject* gpObj = e.CreateObject("GamePlay");
    auto* gp = gpObj->AddComponent<GamePlay>();
    gp->boardTileColor = {tileLight, tileDark};
    gp->boardPrefab = tile;
    gp->blockBoardPrefab = cell;
    gp->shadowBoardPrefab = shadow;
    gp->blockPrefab = themes.themes[0]->blockPrefab;
    gp->notPlacedMaterial = notPlaced;
    gp->gameBoard = e.CreateObject("gameBoard");
    gp->gameBoard->SetActive(false);  // the home screen shows no board; a game shows it
    gp->blockQ = e.CreateObject("blockQ");
    gp->blockQ->localPosition = {5.5f, 0, -4.6f};

    // Sound before themes: the stored theme is applied with a press whose click must already
    // obey the sound switch.
    AudioScene::Build(e, panels);

    ThemeScene::Build(e, themes.themes, panels, *gp);

    e.CreateObject("LeaderBoard")->AddComponent<LeaderBoard>();
    e.CreateObject("RemotConfig")->AddComponent<RemotConfig>();
    e.CreateObject("NotifiacationManger")->AddComponent<NotifiacationManger>();

    SceneObject* saveObj = e.CreateObject("SaveData");
    auto* save = saveObj->AddComponent<SaveData>();
    save->blockMaterial = cubeMats;
}
