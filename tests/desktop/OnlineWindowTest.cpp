// The join prompt and the online board in a real window on SDL's offscreen driver: SDL's text
// input runs only while the name field has the focus, typed text reaches the field, and the
// prompt and the board are drawn (pictures of them at a phone's and a desktop's size).
#ifdef TESSALINE_HAS_DESKTOP
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/SdlBackend.h"
#include "platform/services/LocalGameServices.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Ui.h"
#include "scene/JoinPrompt.h"
#include "scene/ServiceOverlay.h"
#include "tests/OnlineBoardDouble.h"
#include "tests/TestSession.h"
#include "tests/desktop/OffscreenOptions.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

class OnlineWindow : public ::testing::TestWithParam<Vec2> {
protected:
    void Open() {
        StorePrefs(data.path, {{"Tutorial", 1}});
        SdlBackend::Options bo = OffscreenOptions(int(GetParam().x), int(GetParam().y));
        bo.userInput = true;  // the test's SDL events are the player's
        OPEN_OR_SKIP(backend, bo);
        SessionOptions so;
        so.dataDir = data.path;
        so.seed = 5;
        so.assetDir = TESSALINE_ASSET_DIR;
        so.services = [this](Engine& e) {
            auto b = std::make_unique<RecordingOnlineBoard>();
            b->suggested = "Quiet Otter 42";
            board = b.get();
            e.services.onlineBoard = std::move(b);
            e.services.gameServices = std::make_unique<LocalGameServices>(e, nullptr, "ann");
        };
        session = std::make_unique<Session>(&backend, so);
        ASSERT_EQ(session->error(), "");
        backend.Attach(session->engine());
        Frames(3);
    }
    void TearDown() override {
        backend.Detach();
        session.reset();
    }
    Engine& engine() { return session->engine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine().Frame(1.f / 60);
            backend.Present();
        }
    }
    void Push(SDL_Event e) { SDL_PushEvent(&e); }
    void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        Push(e);
    }
    void KeyDown(SDL_Keycode k, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        Push(e);
    }
    // Where a picture goes: TESSALINE_SHOTS (the docs' folder, when pictures are made again),
    // else the test's own directory.
    std::string Shot(const std::string& name) {
        const char* dir = std::getenv("TESSALINE_SHOTS");
        std::string d = dir && *dir ? dir : data.path;
        std::filesystem::create_directories(d);
        std::string file =
            d + "/" + name + "-" + std::to_string(int(GetParam().x)) + "x" + std::to_string(int(GetParam().y)) + ".png";
        std::string error;
        EXPECT_TRUE(backend.Screenshot(file, error)) << error;
        EXPECT_GT(std::filesystem::file_size(file), 1000u) << file;
        return file;
    }

    TempDir data;
    SdlBackend backend;
    std::unique_ptr<Session> session;
    RecordingOnlineBoard* board = nullptr;
};

TEST_P(OnlineWindow, TheFieldTakesSdlTextInputOnlyWhileFocusedAndThePromptAndBoardAreDrawn) {
    Open();
    if (HasFatalFailure() || IsSkipped()) return;
    Frames(1);
    EXPECT_FALSE(SDL_IsTextInputActive());  // letters are keys on the home screen
    JoinPrompt::OpenLeaderboard();
    Frames(2);
    ASSERT_NE(engine().Find("JoinPrompt"), nullptr);
    EXPECT_TRUE(SDL_IsTextInputActive());
    auto* field = engine().Find("JoinPrompt")->FindDescendant("Name")->GetComponent<TextField>();
    // As SDL sends a typed letter: its key, then its text.
    KeyDown(SDLK_s);
    Text("s");
    KeyDown(SDLK_BACKSPACE);
    Text("Zo\xc3\xab");
    Frames(1);
    EXPECT_EQ(field->text(), "Zo\xc3\xab");  // the offered name gave way to the first letter
    Shot("join-prompt");

    KeyDown(SDLK_RETURN);
    Frames(1);
    ASSERT_EQ(board->joins, std::vector<std::string>{"Zo\xc3\xab"});
    ASSERT_TRUE(board->AnswerJoin(""));
    Frames(2);
    EXPECT_FALSE(SDL_IsTextInputActive());  // the prompt closed: letters are keys again
    // The board, as the service answers (after this device's board, read on its thread).
    for (int i = 0; i < 200 && board->ReadsWaiting() == 0; ++i) {
        dynamic_cast<LocalGameServices&>(*engine().services.gameServices).Flush();
        Frames(1);
    }
    ASSERT_EQ(board->ReadsWaiting(), 1u);
    BoardPage page;
    page.total = 58311;
    const char* names[] = {
        "Marguerite", "kestrel",   "Ravi S", "Ola Nordmann", "Zoë", "tomás", "Quiet Otter 42\xc3\xa9",
        "Hana",       "beatrix99", "Lin"};
    for (int i = 0; i < 100; ++i)
        page.entries.push_back({i + 1, names[i % 10] + (i < 10 ? std::string() : " " + std::to_string(i)),
                                98000 - 613 * i, "2026-03-01T10:00:00Z", false});
    page.me = BoardRow{1204, "Quiet Otter 42\xc3\xa9", 4321, "", true};
    for (long long r = 1202; r <= 1206; ++r)
        page.around.push_back(r == 1204 ? *page.me : BoardRow{r, names[r % 10], 4330 - (r - 1202) * 4, "", false});
    ASSERT_TRUE(board->AnswerRead(page));
    Frames(2);
    Shot("board");
    auto& overlay = dynamic_cast<ServiceOverlay&>(*engine().services.serviceScreens);
    overlay.ShowSpan(BoardSpan::Week);
    board->state.reachable = false;
    ASSERT_TRUE(board->AnswerRead(std::nullopt));
    Frames(2);
    Shot("board-unreachable");
}

INSTANTIATE_TEST_SUITE_P(Sizes, OnlineWindow, ::testing::Values(Vec2{540, 960}, Vec2{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.x)) + "x" + std::to_string(int(info.param.y));
                         });

}  // namespace
#endif
