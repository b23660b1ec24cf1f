#pragma once

#include <optional>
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

    void Save();
    void Load();
    bool IsDataAvialbel();
    void DeleteData();
    void DeleteFile();
    int GetMaterialID(const MaterialPtr& material);
    MaterialPtr GetMaterial(int id);
};
