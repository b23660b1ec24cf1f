#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/GamePlay.h"
#include "persistence/GameData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Routine.h"

// Keeps a game in progress across runs in "GameData.txt" under the data directory.
class SaveData : public ComponentOf<SaveData> {
public:
    static SaveData* I();
    // Null without a log line when there is none (see Managers.h for which to use).
    static SaveData* Find() { return instance; }
    static inline SaveData* instance = nullptr;
    Grid8<int> blockPos{};
    std::vector<MaterialPtr> blockMaterial;
    GameData gameDatas;
    std::optional<GameData> gameDataRe;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void Save();
    void Load();
    bool IsDataAvialbel();
    void DeleteData();
    void DeleteFile();
    int GetMaterialID(const MaterialPtr& material);
    MaterialPtr GetMaterial(int id);

    // A piece was placed: the game in progress is written again, as Save() writes it but without
    // its log lines, so that a crash or a kill loses at most the last second of play. Writes are
    // at least kKeepInterval seconds of real time apart (each one flushes the disk); a placement
    // sooner than that is written when the interval is over.
    void PiecePlaced();
    static constexpr double kKeepInterval = 1.0;
    // How many times the game was written to its file since this object was made.
    long diskWrites() const { return diskWrites_; }

    // A saved game is a few kilobytes; a larger file is no game of ours and is not read.
    static constexpr size_t kFileLimit = 1024 * 1024;

    // The saved game's file: the data directory followed by "/GameData.txt".
    std::string FilePath() const;
    // The record of the saved game's deal, beside it: the data directory and "/GameDeal.json".
    // Written before the saved game at every write of it, emptied with it.
    std::string DealFilePath() const;
    // The record the file holds, or none (absent, empty, or damaged: then one error line).
    std::optional<DealRecord> LoadDeal();

private:
    // Unreadable: the file stands but cannot be read (no permission, an I/O error, no regular file).
    enum class Found { Absent, Empty, Damaged, Unreadable, Record };
    struct Reading {
        Found found = Found::Absent;
        std::optional<GameData> record;
    };
    // What the file holds now. The one place that decides whether it is a saved game.
    Reading ReadFile();
    // Whether the game on the board may be written at all.
    bool HasGameToSave(GamePlay& gp) const;
    // Fills gameDatas from the board, the queue and the score, and gives its text. `logged`:
    // the material lines of a save are written, as at the persistence points.
    std::string GameText(GamePlay& gp, bool logged);
    int MaterialID(const MaterialPtr& material, bool logged);
    // Replaces the file; false with the reason. Every write of the file goes through here.
    bool Write(const std::string& text, std::string& why);
    // False when the file is not ours to replace in this run: it stands but could not be read.
    bool MayWrite();
    // The game in progress written without a log line, unless the write fails.
    void KeepGame();
    Routine KeepWhenDue();

    // The damaged file last reported (why, then its text).
    std::optional<std::string> reported_;
    // The file has been looked at in this run; it could not be read, so it is left as it is.
    bool examined_ = false, keepFile_ = false;
    // A placement not written yet, and whether a routine waits to write it.
    bool pending_ = false, waiting_ = false;
    bool keepFailed_ = false;  // the last quiet write failed, and said so
    bool dealFailed_ = false;  // the last write of the deal's record failed, and said so
    double lastWrite_ = -1e9;  // real time of the last write
    long diskWrites_ = 0;
};
