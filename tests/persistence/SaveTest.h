/*
 * Lets tests drive the running game and compare its state with the saved file, which is read and
 * written here directly and not through SaveData. Input goes in through engine events, and results
 * come back from the file, the log and the board's cubes. The log helpers see whatever has
 * gathered since the last log.Clear(), so a test clears it just before the step it examines.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/BlockSeter.h"
#include "persistence/SaveData.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/TouchBox.h"
#include "platform/storage/Log.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

// The real scene with helpers to look at the saved game's file from outside.
class SaveTest : public GameTest {
protected:
    SaveData& save() { return *SaveData::I(); }
    UIManager& ui() { return *UIManager::I(); }
    std::string FilePath() const { return dir.path + "/GameData.txt"; }

    std::optional<std::string> FileText() const {
        std::ifstream in(FilePath(), std::ios::binary);
        // No file gives nullopt, which tests tell apart from the empty string of an empty file.
        if (!in) return std::nullopt;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void WriteFile(const std::string& text) const {
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        out << text;
    }

    // Error-level lines written since the last log.Clear().
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (auto& e : engine().log.entries())
            if (e.level == Log::Level::Error) out.emplace_back(e.text);
        return out;
    }
    // Index of the first line equal to `text` at or after `from`, or -1.
    int LineIndex(const std::string& text, int from = 0) {
        auto& entries = engine().log.entries();
        for (int i = from; i < int(entries.size()); ++i)
            if (entries[size_t(i)].text == text) return i;
        return -1;
    }

    // Only queued, so a test must run a frame before the key acts; Pause() dispatches its event at
    // once.
    void Press(Key k) { engine().PushEvent(InputEvent::KeyDown(k)); }
    void Pause(bool paused) { engine().Dispatch(InputEvent::Paused(paused)); }

    void SetCubeMaterial(int row, int column, const MaterialPtr& m) {
        gp().CubeOf(row, column)->GetComponent<MeshRenderer>()->material = m;
    }
    std::string CubeMaterialName(int row, int column) {
        auto& m = gp().CubeOf(row, column)->GetComponent<MeshRenderer>()->material;
        return m ? m->name : "";
    }

    // A failed ASSERT leaves only this helper, not the calling test, so callers check the queue's
    // size afterwards.
    void DropPiece(SceneObject* piece, int row, int column) { ASSERT_TRUE(driver::Drop(engine(), piece, row, column)); }
};
