#include "scene/GameScene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/AnimationController.h"
#include "core/GamePlay.h"
#include "core/KeyPlay.h"
#include "persistence/SaveData.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Texture.h"
#include "platform/engine/TouchBox.h"
#include "platform/storage/Log.h"
#include "scene/AudioScene.h"
#include "scene/HeldPieceDim.h"
#include "scene/HeldPieceView.h"
#include "scene/JoinPrompt.h"
#include "scene/LandscapeLayout.h"
#include "scene/NewBestRibbon.h"
#include "scene/NoMoreMoves.h"
#include "scene/Palette.h"
#include "scene/Panels.h"
#include "scene/PlayBest.h"
#include "scene/ScorePopups.h"
#include "scene/ServiceOverlay.h"
#include "scene/ThemeScene.h"
#include "scene/Themes.h"
#include "services/LeaderBoard.h"
#include "services/NotifiacationManger.h"
#include "services/RemotConfig.h"
#include "services/ShareOnSocialMedia.h"
#include "ui/AudioManager.h"
#include "ui/FocusRing.h"
#include "ui/ThemeButton.h"
#include "ui/ThemeManager.h"
#include "ui/UIManager.h"

namespace {

constexpr float kBoardCube = 1.3f;
constexpr float kPieceCube = 1.2f;
constexpr float kTilt = 60;  // the camera's, in degrees down from the horizon
// A cleared cell's burst of one line; more lines at once throw more, faster.
constexpr int kBurst = 14;
constexpr float kBurstSpeed = 3.5f;
// Where a board cell's cube sits in its cell when nothing moves it.
constexpr Vec3 kCubeRest{0, kBoardCube * 0.5f - 1, 0};

// A cube at rest, or settling: `lift` above its place, squashed by `squash` of its height with
// its bottom on the tile and its sides a little wider.
void PoseCube(SceneObject& cube, float lift = 0, float squash = 0) {
    float wide = kBoardCube * (1 + squash * 0.5f);
    cube.localScale = {wide, kBoardCube * (1 - squash), wide};
    cube.localPosition = kCubeRest + Vec3{0, lift - kBoardCube * squash * 0.5f, 0};
}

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
        // A settle it took over ends here: the cube rocks from its place.
        if (SceneObject* cube = cell.GetChild(0)) PoseCube(*cube);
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
        cube->localPosition = kCubeRest;  // from its place, also when it took over a settle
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

// A placed cube settles: it comes down its last few hundredths of a unit, squashes a little on
// the tile and springs back, 0.12 s in all. A clear or a shake played on the cell takes over.
constexpr float kSettle = 0.12f;
AnimationClipPtr SettleClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Settle";
    clip->length = kSettle;
    clip->sample = [](SceneObject& cell, float t) {
        SceneObject* cube = cell.GetChild(0);
        if (!cube) return;
        constexpr float kDrop = 0.06f, kFall = 0.045f;
        if (t >= kSettle) {
            PoseCube(*cube);  // exactly at rest, whatever the last step's rounding
        } else if (t < kFall) {
            float k = t / kFall;
            PoseCube(*cube, kDrop * (1 - k * k));  // falling, faster and faster
        } else {
            float k = (t - kFall) / (kSettle - kFall);
            PoseCube(*cube, 0, 0.08f * std::sin(k * 3.1415927f));
        }
    };
    return clip;
}

// The new cubes of a placement settle, each unless its cell already plays a clip: a cleared
// cell's burst and a shaken line's rocking are what the player must see there.
void Settle(const GamePlay& gp, const PlacedPiece& placed) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            if (!placed.cells[size_t(r)][size_t(c)]) continue;
            SceneObject* cell = gp.blockBoard[size_t(r)][size_t(c)];
            auto* anim = cell ? cell->GetComponent<Animation>() : nullptr;
            if (anim && !anim->isPlaying()) anim->Play("Settle");
        }
}

// A clear of several lines bursts harder: more bits, thrown faster, the more lines at once.
void Burst(const GamePlay& gp, const PlacedPiece& placed) {
    const int lines = std::popcount(placed.rows) + std::popcount(placed.columns);
    if (lines == 0) return;
    const int more = std::max(0, lines - 1);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            if (!((placed.rows >> r) & 1u) && !((placed.columns >> c) & 1u)) continue;
            SceneObject* cell = gp.blockBoard[size_t(r)][size_t(c)];
            if (auto* fx = cell ? cell->GetComponent<ParticleEffect>() : nullptr) {
                fx->burstCount = kBurst + 6 * more;
                fx->speed = kBurstSpeed * (1 + 0.18f * float(more));
            }
        }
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
    // Every cube, placed or held, stands on the board with a soft shadow.
    for (const ThemePtr& theme : themes.themes)
        for (const auto& cube : theme->blockPrefab) cube->GetComponent<MeshRenderer>()->castsShadow = true;

    // Camera: orthographic, looking down on the board and the queue at an angle.
    SceneObject* camObj = e.CreateObject("Main Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = Palette::background;
    cam->orthographicSize = 12.f;
    cam->minimumWidth = 13.5f;  // the board and the queue with a margin, on the narrowest phones
    // 60 degrees down from the horizon: low enough that the cubes' fronts and shadows give the
    // board depth, high enough that a free cell among filled ones shows most of its tile, and
    // steeper than 45 so that the pointer's ray still enters the pieces' touch boxes (as tall as
    // they are deep, or less) through their tops, where overlapping boxes of the queue take a
    // press as they always have. The whole board and the queue fit every window shape.
    camObj->localRotation = Quat::Euler(kTilt, 0, 0);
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
    AddMesh(e, cell.get(), "Cube", Mesh::RoundedCube, cubeMats[0], Vec3::One() * kBoardCube, kCubeRest)
        ->GetComponent<MeshRenderer>()
        ->castsShadow = true;
    auto* anim = cell->AddComponent<Animation>();
    anim->clips = {DestroyClip(), VibrateClip(), SettleClip()};
    auto* burst = cell->AddComponent<ParticleEffect>();
    burst->burstCount = kBurst;
    burst->speed = kBurstSpeed;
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
    auto* joinPrompt = overlay->gameObject().AddComponent<JoinPrompt>();
    // The share picture is a shipped one; without it sharing stops before it starts.
    auto* share = e.CreateObject("ShareOnSocialMedia")->AddComponent<ShareOnSocialMedia>();
    share->gameLink = e.appSettings.Get("storePageLink");
    if (!assetDir.empty()) {
        std::string why;
        // Checked now, decoded at the first share.
        if (Texture::ProbePng(assetDir + "/share.png", why))
            share->imageFile = assetDir + "/share.png";
        else
            e.log.Error("Share picture: " + why);
    }

    // The interface comes first: the game controller uses its panels when it becomes active.
    const Panels::Built panels = Panels::Build(e, share);
    overlay->canvas = joinPrompt->canvas = panels.canvas;
    // The buttons by keys; the ring takes the accent as the theme paints it.
    if (auto* ring = panels.canvas->AddComponent<FocusRing>(); !panels.accentImages.empty())
        ring->accentSample = panels.accentImages.front();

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
    e.CreateObject("HeldPieceDim")->AddComponent<HeldPieceDim>()->gamePlay = gp;
    e.CreateObject("KeyPlay")->AddComponent<KeyPlay>();

    // Sound before themes: the stored theme is applied with a press whose click must already
    // obey the sound switch.
    AudioManager* audio = AudioScene::Build(e, panels);

    ThemeManager* themeManager = ThemeScene::Build(e, themes.themes, panels, *gp);
    auto* heldView = e.CreateObject("HeldPieceView")->AddComponent<HeldPieceView>();
    heldView->gamePlay = gp;
    heldView->themes = themeManager;

    // The feel of a move and of a new best: the settle of placed cubes, their points rising
    // over the board, and the ribbon of the game-over panel. Effects only: they follow the
    // game and change nothing of it.
    auto* canvas = panels.canvas->GetComponent<Canvas>();
    auto* popups = ScorePopups::Build(e, panels.ui->GetPanel(DisplayPanel::GamePlayPanel), canvas);
    popups->gamePlay = gp;
    for (const ScorePopups::Slot& slot : popups->slots) themeManager->nameLightColorTexts.push_back(slot.label);
    gp->onPiecePlaced = [gp, popups](const PlacedPiece& placed) {
        Settle(*gp, placed);
        Burst(*gp, placed);
        popups->Show(placed);
    };
    SceneObject* playPanel = panels.ui->GetPanel(DisplayPanel::GamePlayPanel);
    auto* noMoreMoves = NoMoreMoves::Build(e, playPanel, canvas);
    noMoreMoves->gamePlay = gp;
    themeManager->nameLightColorImages.push_back(noMoreMoves->band);
    themeManager->backGroundColorTexts.push_back(noMoreMoves->words);
    auto* best = playPanel->AddComponent<PlayBest>();
    best->label = panels.playBest;
    auto* ribbon = NewBestRibbon::Build(e, panels.ui->GetPanel(DisplayPanel::GameOverPanel));
    ribbon->themes = themeManager;
    themeManager->nameLightColorImages.push_back(ribbon->band);
    themeManager->backGroundColorTexts.push_back(ribbon->words);
    // The sound has its own rule (the best reached counts); the ribbon says the best was beaten.
    UIManager* ui = panels.ui;
    audio->onPlaySound = [ribbon, best, ui](SoundType2 played) {
        if (played == SoundType2::HitHighScoreSound && ui->score > best->bestAtStart) ribbon->Show();
    };

    LandscapeLayout* landscape = e.CreateObject("LandscapeLayout")->AddComponent<LandscapeLayout>();
    landscape->camera = cam;
    landscape->canvas = canvas;
    landscape->gamePlay = gp;
    landscape->portraitLookAt = lookAt;
    landscape->tilt = kTilt;
    landscape->portraitFoot = panels.playBest->gameObject().GetComponent<RectTransform>();
    auto hudPart = [landscape](SceneObject* o, float y, Vec2 size = {}) {
        auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!rt) return;
        auto* label = o->GetComponent<Label>();
        landscape->hud.push_back(
            {rt, y, size, rt->anchorMin, rt->anchoredPosition, rt->sizeDelta, label, label ? label->minScale : 0, 0, 0, {}});
    };
    // The score column, from the top: home, the tutorial's message, the score and the best,
    // restart at the foot.
    hudPart(&panels.home->gameObject(), 640);
    hudPart(panels.ui->tutorialGameGamePlayPanelObj->GetChild(0), 330, {520, 300});
    hudPart(&panels.ui->gamePlayScoreText->gameObject(), 100, {520, 182});
    hudPart(&panels.playBest->gameObject(), -60, {520, 130});  // a long best wraps under its word
    hudPart(&panels.restart->gameObject(), -640);
    // Over the board of a 4:3 screen: home and restart at its ends, the score and the best
    // between them.
    const struct {
        float across, shift;
        Vec2 size;
    } row[] = {{-1, 80, {}}, {-0.2f, 0, {520, 182}}, {-0.2f, 0, {420, 182}}, {0.3f, 0, {600, 130}}, {1, -80, {}}};
    for (size_t i = 0; i < landscape->hud.size() && i < std::size(row); ++i) {
        landscape->hud[i].across = row[i].across;
        landscape->hud[i].acrossShift = row[i].shift;
        landscape->hud[i].rowSize = row[i].size;
    }
    auto moved = [landscape](SceneObject* o, Vec2 at) {
        auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!rt) return;
        landscape->moved.push_back({rt, rt->anchoredPosition, at, rt->sizeDelta, rt->sizeDelta, rt->anchorMin});
    };
    // The theme cards in one row; the ribbon of a new best beside the title, where a
    // landscape panel has room.
    for (size_t i = 0; i < themeManager->themeButtons.size(); ++i)
        moved(&themeManager->themeButtons[i]->gameObject(), {-750.f + 500.f * float(i), -130});
    moved(ribbon->ribbon, {780, 610});

    e.CreateObject("LeaderBoard")->AddComponent<LeaderBoard>();
    e.CreateObject("RemotConfig")->AddComponent<RemotConfig>();
    e.CreateObject("NotifiacationManger")->AddComponent<NotifiacationManger>();

    SceneObject* saveObj = e.CreateObject("SaveData");
    auto* save = saveObj->AddComponent<SaveData>();
    save->blockMaterial = cubeMats;
    // Every placement also keeps the game on the disk, so that a crash loses little of it.
    gp->onPiecePlaced = [effects = std::move(gp->onPiecePlaced), save](const PlacedPiece& placed) {
        if (effects) effects(placed);
        save->PiecePlaced();
    };
}
