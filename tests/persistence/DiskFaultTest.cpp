// Disk faults at every step of an atomic write: the saved game and the preferences that were
// there stay whole, no temporary file is left behind, each failed write says so in one error
// line, and the game goes on.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "tests/SkipRule.h"
#include "tests/persistence/SaveTest.h"
#include "ui/AudioManager.h"

namespace {

namespace fs = std::filesystem;

const char* StepName(Files::Step s) {
    switch (s) {
        case Files::Step::Open:
            return "open";
        case Files::Step::Write:
            return "write";
        case Files::Step::Flush:
            return "flush";
        case Files::Step::Close:
            return "close";
        case Files::Step::Rename:
            return "rename";
        case Files::Step::DirectoryFlush:
            return "directory flush";
    }
    return "?";
}

// Temporary files left anywhere under `dir`.
std::vector<std::string> Leftovers(const std::string& dir) {
    std::vector<std::string> found;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
    return found;
}

std::string Read(const std::string& path) { return driver::ReadAll(path); }

// The error lines of writes that failed (the log has other error-level lines too).
std::vector<std::string> WriteErrors(const std::vector<std::string>& errors) {
    std::vector<std::string> found;
    for (auto& e : errors)
        if (e.find(": cannot ") != std::string::npos) found.push_back(e);
    return found;
}

class DiskFaultTest : public SaveTest {
protected:
    void TearDown() override {
        Files::SetFaults(nullptr);
        SaveTest::TearDown();
    }
    std::string PrefsPath() { return engine().prefs.path(); }
    // A game in progress with a saved game and preferences on the disk.
    void GameOnDisk() {
        Boot();
        StartGame();
        ui().Score(5);
        save().Save();
        AudioManager::I()->SetMusic();
        Frames(1);
        engine().prefs.Flush();  // preferences reach the disk coalesced: now, as at a pause
        ASSERT_TRUE(FileText().has_value());
        ASSERT_FALSE(Read(PrefsPath()).empty());
    }
    // One write of each file, as the game makes them: the saved game with the record of its deal
    // beside it, and a switch of the settings.
    void WriteBoth() {
        ui().Score(3);  // under the best score, which stays as it is
        save().Save();
        AudioManager::I()->SetMusic();
        engine().prefs.Flush();  // the switch reaches the disk now, as at a pause
    }
    // The game goes on: a piece dropped on the empty corner lands and the frames run.
    void PlayOn() {
        int before = Filled();
        DropPiece(gp().blockQList.at(0), 0, 0);
        Frames(30);
        EXPECT_GT(Filled(), before) << "a piece placed after the fault";
    }
    int Filled() {
        int n = 0;
        for (auto& row : gp().gamePlayBoard)
            for (int v : row) n += v == 1;
        return n;
    }
    // After the faults: a save goes through and the game's own loader reads it back.
    void SavesAgain() {
        Files::SetFaults(nullptr);
        ui().Score(11);
        save().Save();
        save().gameDataRe.reset();
        save().Load();
        ASSERT_TRUE(save().gameDataRe.has_value()) << FileText().value_or("(no file)");
        EXPECT_EQ(save().gameDataRe->score, 11);
    }
};

TEST_F(DiskFaultTest, AFaultAtEachStepOfAWriteKeepsTheFilesWhole) {
    const Files::Step steps[] = {Files::Step::Open,  Files::Step::Write,  Files::Step::Flush,
                                 Files::Step::Close, Files::Step::Rename, Files::Step::DirectoryFlush};
    for (Files::Step step : steps) {
        for (bool persistent : {false, true}) {
            std::string name = std::string(StepName(step)) + (persistent ? ", every time" : ", once");
            SCOPED_TRACE(name);
            fs::remove_all(dir.path);
            fs::create_directories(dir.path);
            GameOnDisk();
            const std::string game = *FileText(), prefs = Read(PrefsPath());
            // Once: the first write of each file fails at this step. Every time: every write.
            std::set<std::string> failedOnce;
            int failures = 0;
            Files::SetFaults([&](Files::Step s, const std::string& path) {
                if (s != step || (!persistent && failedOnce.count(path))) return 0;
                failedOnce.insert(path);
                ++failures;
                return s == Files::Step::Write ? ENOSPC : EIO;
            });
            engine().log.Clear();
            WriteBoth();
            if (step == Files::Step::DirectoryFlush) {
                // Already renamed: the files hold the whole new content.
                save().Load();
                ASSERT_TRUE(save().gameDataRe.has_value()) << FileText().value_or("(no file)");
                EXPECT_EQ(save().gameDataRe->score, 3);
                EXPECT_NE(Read(PrefsPath()), prefs);
            } else {
                EXPECT_EQ(FileText().value_or("(no file)"), game) << "the saved game is the one before";
                EXPECT_EQ(Read(PrefsPath()), prefs) << "the preferences are the ones before";
            }
            EXPECT_EQ(failures, 3) << "one failed write of each file";
            EXPECT_EQ(Leftovers(dir.path), std::vector<std::string>{});
            PlayOn();
            auto errors = WriteErrors(Errors());
            EXPECT_EQ(int(errors.size()), failures) << "one error line per failed write; found:\n"
                                                    << testing::PrintToString(errors);
            EXPECT_EQ(Leftovers(dir.path), std::vector<std::string>{});
            SavesAgain();
            session.reset();
        }
    }
}

// A real full disk: a small tmpfs as the data directory, filled up. Needs root to mount.
TEST_F(DiskFaultTest, AFullDiskKeepsTheOldFilesAndTheGameGoesOn) {
    const bool mounted =
        ::mount("tessaline-test", dir.path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
    SKIP_WHERE_THE_MACHINE_LACKS(!mounted, std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                                               "); run as root to test a full disk");
    struct Unmount {
        std::unique_ptr<Session>& session;
        std::string at;
        ~Unmount() {
            session.reset();
            ::umount2(at.c_str(), MNT_DETACH);
        }
    } unmount{session, dir.path};
    GameOnDisk();
    const std::string game = *FileText(), prefs = Read(PrefsPath());
    {
        // Every byte left goes to a filler file.
        std::ofstream filler(dir.path + "/filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    engine().log.Clear();
    WriteBoth();
    EXPECT_EQ(FileText().value_or("(no file)"), game);
    EXPECT_EQ(Read(PrefsPath()), prefs);
    EXPECT_EQ(Leftovers(dir.path), std::vector<std::string>{});
    auto errors = WriteErrors(Errors());
    EXPECT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
    for (auto& e : errors) EXPECT_NE(e.find(std::strerror(ENOSPC)), std::string::npos) << e;
    PlayOn();
    EXPECT_EQ(Leftovers(dir.path), std::vector<std::string>{});
    fs::remove(dir.path + "/filler");
    SavesAgain();
}

}  // namespace
