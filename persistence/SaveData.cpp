#include "persistence/SaveData.h"

#include "platform/Engine.h"

SaveData* SaveData::I() {
    if (!instance && Engine::Current()) Engine::Current()->log.Error("SaveData is Null");
    return instance;
}

void SaveData::Awake() {
    if (instance && instance != this) {
        engine().Destroy(&gameObject());
        return;
    }
    instance = this;
}

void SaveData::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The file comes with the saved game; until then every game starts fresh.
void SaveData::Save() {}
void SaveData::Load() {}
bool SaveData::IsDataAvialbel() { return false; }
void SaveData::DeleteData() {}
void SaveData::DeleteFile() {}
int SaveData::GetMaterialID(const MaterialPtr&) { return 0; }
MaterialPtr SaveData::GetMaterial(int id) {
    return id >= 0 && id < int(blockMaterial.size()) ? blockMaterial[size_t(id)] : nullptr;
}
