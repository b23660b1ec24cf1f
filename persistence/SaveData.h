#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/GamePlay.h"
#include "persistence/GameData.h"
#include "platform/Component.h"
#include "platform/Material.h"

// Keeps a game in progress across runs in "GameData.txt" under the data directory.
class SaveData : public ComponentOf<SaveData> {
public:
    static SaveData* I();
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

    // A saved game is a few kilobytes; a larger file is no game of ours and is not read.
    static constexpr size_t kFileLimit = 1024 * 1024;

    // The saved game's file: the data directory followed by "/GameData.txt".
    std::string FilePath() const;

private:
    enum class Found { Absent, Empty, Damaged, Record };
    struct Reading {
        Found found = Found::Absent;
        std::optional<GameData> record;
    };
    // What the file holds now. The one place that decides whether it is a saved game.
    Reading ReadFile();
    // Whether the game on the board may be written at all.
    bool HasGameToSave(GamePlay& gp) const;

    // The damaged file last reported (why, then its text).
    std::optional<std::string> reported_;
};
