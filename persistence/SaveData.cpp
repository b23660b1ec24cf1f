#include "persistence/SaveData.h"

#include "core/BlockSeter.h"
#include "core/Managers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Routine.h"
#include "platform/input/Input.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "ui/UIManager.h"

SaveData* SaveData::I() { return Managers::Get(instance, "SaveData is Null"); }

void SaveData::Awake() { Managers::KeepFirst(instance, *this); }

void SaveData::OnDestroy() { Managers::Forget(instance, *this); }

// A hardware keyboard's shortcuts, always in this order: a save, a load, an emptying.
void SaveData::Update() {
    const Input& input = engine().input;
    if (input.GetKeyDown(Key::S)) Save();
    if (input.GetKeyDown(Key::L)) Load();
    if (input.GetKeyDown(Key::D)) DeleteData();
}

// Both directions: going to the background and coming back each write the game.
void SaveData::OnApplicationPause(bool) { Save(); }

std::string SaveData::FilePath() const { return engine().paths.data + "/GameData.txt"; }
std::string SaveData::DealFilePath() const { return engine().paths.data + "/GameDeal.json"; }

std::optional<DealRecord> SaveData::LoadDeal() {
    Files::Reading file = Files::Read(DealFilePath(), kFileLimit);
    if (file.status == Files::Reading::Status::Missing || (file.ok() && file.text.empty())) return std::nullopt;
    std::string why = file.error;
    std::optional<DealRecord> record = file.ok() ? DealRecord::FromText(file.text, why) : std::nullopt;
    if (!record) engine().log.Error(DealFilePath() + " holds no record of a deal (" + why + "); it is ignored");
    return record;
}

namespace {
MaterialPtr MaterialOf(const SceneObject* obj) {
    if (!obj) return nullptr;
    auto* mr = obj->GetComponent<MeshRenderer>();
    return mr ? mr->material : nullptr;
}
}  // namespace

bool SaveData::HasGameToSave(GamePlay& gp) const {
    // Only a board that is showing holds a game; on the home screen the saved one stays.
    if (!gp.BoardStatus()) return false;
    // Before the first game of a run the board has no cells yet: nothing to write, and the
    // game saved by an earlier run must not be overwritten by an empty one.
    if (!GamePlay::isBoardCreat) return false;
    // A game that has ended must not come back.
    if (gp.isGameOver) return false;
    if (UIManager* ui = UIManager::Find()) {
        const size_t over = size_t(DisplayPanel::GameOverPanel);
        if (over < ui->allPanels.size() && ui->allPanels[over] && ui->allPanels[over]->ActiveInHierarchy())
            return false;
    }
    // The tutorial's board is not a game. Its blocked cells stay on the board for a moment after
    // the switch to the real game, so they count as the tutorial too.
    if (gp.gameType == GameType::Tutorial) return false;
    for (const auto& row : gp.gamePlayBoard)
        for (int cell : row)
            if (cell != 0 && cell != 1) return false;
    return true;
}

std::string SaveData::GameText(GamePlay& gp, bool logged) {
    blockPos = gp.gamePlayBoard;
    gameDatas.blockData.clear();
    gameDatas.qBlockData.clear();
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r)
            gameDatas.blockData.push_back({blockPos[r][c], MaterialID(MaterialOf(gp.CubeOf(r, c)), logged)});
    for (SceneObject* piece : gp.blockQList) {
        if (!piece) continue;
        auto* seter = piece->GetComponent<BlockSeter>();
        if (!seter) continue;
        QBlockData q;
        q.blockType = int(seter->blockType);
        q.blockIndex = seter->blockIndex;
        if (seter->blockArray) {
            const BlockMatrix& m = *seter->blockArray;
            q.sizeX = SizeX(m);
            q.sizeY = SizeY(m);
            for (int i = 0; i < q.sizeX; ++i)
                for (int j = 0; j < q.sizeY; ++j) q.blockArray.push_back(m[size_t(i)][size_t(j)]);
        }
        q.materialId = MaterialID(MaterialOf(piece->GetChild(0)), logged);
        gameDatas.qBlockData.push_back(std::move(q));
    }
    UIManager* ui = logged ? UIManager::I() : UIManager::Find();
    gameDatas.score = ui ? ui->score : 0;
    return gameDatas.ToText() + "\n";
}

bool SaveData::MayWrite() {
    if (!examined_) ReadFile();
    return !keepFile_;
}

bool SaveData::Write(const std::string& text, std::string& why) {
    pending_ = false;  // whatever was placed is in this write, or was ended by it
    lastWrite_ = engine().realtime;
    ++diskWrites_;
    // The deal's record first: one left a move ahead by a failed write of the game still holds
    // the game's moves, while one left behind would not.
    GamePlay* gp = GamePlay::Find();
    const std::string deal =
        !text.empty() && gp && gp->gameType == GameType::RealGame ? gp->deal.ToText() + "\n" : std::string();
    std::string dealWhy;
    if (Files::WriteAtomic(DealFilePath(), deal, &dealWhy, Files::Parent::Make)) {
        dealFailed_ = false;
    } else if (!dealFailed_) {
        engine().log.Error("The record of the game's deal could not be saved: " + dealWhy);
        dealFailed_ = true;
    }
    // A data directory removed while the game runs is made again, so the game is not lost too.
    if (!Files::WriteAtomic(FilePath(), text, &why, Files::Parent::Make)) return false;
    reported_.reset();
    return true;
}

void SaveData::Save() {
    GamePlay* gp = GamePlay::I();
    if (!gp || !HasGameToSave(*gp) || !MayWrite()) return;
    const std::string text = GameText(*gp, true);
    // The old game is replaced in one step, never emptied first, so that a failed write keeps it.
    engine().log.Info("DeletData");
    std::string why;
    if (!Write(text, why)) {
        engine().log.Error("The game could not be saved: " + why);
        return;
    }
    keepFailed_ = false;
    engine().log.Info(FilePath());
}

void SaveData::PiecePlaced() {
    pending_ = true;
    if (engine().realtime - lastWrite_ >= kKeepInterval) {
        KeepGame();
    } else if (!waiting_) {
        StartCoroutine(KeepWhenDue());
    }
}

Routine SaveData::KeepWhenDue() {
    // A routine rather than a check every frame: while it waits, a window at rest in the
    // background still runs the frame that writes.
    waiting_ = true;
    while (pending_) {
        const double wait = lastWrite_ + kKeepInterval - engine().realtime;
        if (wait <= 0) {
            KeepGame();
            break;
        }
        co_await WaitForSecondsRealtime(float(wait));
    }
    waiting_ = false;
}

void SaveData::KeepGame() {
    pending_ = false;
    GamePlay* gp = GamePlay::Find();
    if (!gp || !HasGameToSave(*gp) || !MayWrite()) return;
    std::string why;
    if (Write(GameText(*gp, false), why)) {
        keepFailed_ = false;
        return;
    }
    // Once, not at every placement while the disk stays full.
    if (!keepFailed_) engine().log.Error("The game could not be saved: " + why);
    keepFailed_ = true;
}

SaveData::Reading SaveData::ReadFile() {
    const std::string path = FilePath();
    if (keepFile_) return {Found::Unreadable, std::nullopt};
    examined_ = true;
    Files::Reading file = Files::Read(path, kFileLimit);
    if (file.status == Files::Reading::Status::Missing) {
        reported_.reset();
        return {};
    }
    if (!file.ok()) {
        // Only a missing file means no saved game. One that stands but cannot be read (no
        // permission, a read error, something else in its place) may still hold the player's
        // game: nothing is saved over it in this run.
        keepFile_ = true;
        engine().log.Error(file.error + "; no saved game is loaded, and the file is left as it is");
        return {Found::Unreadable, std::nullopt};
    }
    std::string why;
    std::optional<GameData> record;
    if (file.text.empty()) {
        reported_.reset();
        return {Found::Empty, std::nullopt};
    }
    record = GameData::FromText(file.text, blockMaterial.size(), why);
    if (record) {
        reported_.reset();
        return {Found::Record, std::move(record)};
    }
    // What was seen and why it is no game: the same file is reported once, not by every look.
    const std::string seen = why + '\n' + file.text;
    if (!reported_ || *reported_ != seen) {
        engine().log.Error(path + " holds no saved game (" + why + "); it is ignored");
        reported_ = seen;
    }
    return {Found::Damaged, std::nullopt};
}

void SaveData::Load() {
    Reading reading = ReadFile();
    if (reading.found == Found::Absent) return;
    gameDataRe = std::move(reading.record);
    if (!gameDataRe) return;
    engine().log.Error("Data is loaded");
    GamePlay* gp = GamePlay::I();
    if (!gp) return;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r) {
            const BlockSaveData& e = gameDataRe->blockData[size_t(8 * c + r)];
            gp->gamePlayBoard[r][c] = e.blockStatus;
            gp->gamePlayBoard2[r][c] = e.blockStatus;
            if (e.blockStatus != 1) continue;
            if (SceneObject* cube = gp->CubeOf(r, c)) {
                if (auto* mr = cube->GetComponent<MeshRenderer>()) mr->material = GetMaterial(e.materialID);
                cube->SetActive(true);
            }
        }
    if (UIManager* ui = UIManager::I()) ui->Score(gameDataRe->score);
}

bool SaveData::IsDataAvialbel() { return ReadFile().found == Found::Record; }

void SaveData::DeleteData() {
    if (!MayWrite()) return;
    std::string why;
    if (!Write("", why)) {
        engine().log.Error("The saved game could not be emptied: " + why);
        return;
    }
    engine().log.Info("DeletData");
}

void SaveData::DeleteFile() {
    if (!MayWrite()) return;
    Files::Remove(FilePath());
    reported_.reset();
}

int SaveData::GetMaterialID(const MaterialPtr& material) { return MaterialID(material, true); }

int SaveData::MaterialID(const MaterialPtr& material, bool logged) {
    if (!material) return 0;
    const Color a = material->color;
    for (size_t i = 0; i < blockMaterial.size(); ++i) {
        const MaterialPtr& entry = blockMaterial[i];
        if (logged)
            engine().log.Info("MyMaterialName:", material->name, " blockMaterial[", i, "].name ",
                              entry ? std::string_view(entry->name) : std::string_view());
        if (!entry) continue;
        const Color b = entry->color;
        const double dr = double(a.r) - b.r, dg = double(a.g) - b.g, db = double(a.b) - b.b, da = double(a.a) - b.a;
        if (dr * dr + dg * dg + db * db + da * da < 1e-10) return int(i);
    }
    return 0;
}

MaterialPtr SaveData::GetMaterial(int id) {
    return id >= 0 && id < int(blockMaterial.size()) ? blockMaterial[size_t(id)] : nullptr;
}
