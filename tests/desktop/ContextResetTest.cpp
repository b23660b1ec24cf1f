// A desktop or phone driver can take the OpenGL context away under the game (a GPU reset, an
// Android app back from the background) and hand it a fresh one with SDL_RENDER_DEVICE_RESET:
// the renderer then makes every program, mesh, texture and glyph atlas again, in a window and
// offscreen, and the next frame is the picture the player saw before.
#ifdef TESSALINE_HAS_DESKTOP
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/GamePlay.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"
#include "tests/desktop/OffscreenOptions.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

class ContextResetTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        SdlBackend::Options o = OffscreenOptions(360, 640);
        o.offscreen = !GetParam();
        o.samples = 0;
        OPEN_OR_SKIP(backend, o);
        StorePrefs(data.path, {{"Tutorial", 1}});
        SessionOptions so;
        so.dataDir = data.path;
        so.seed = 5;
        so.assetDir = TESSALINE_ASSET_DIR;
        session = std::make_unique<Session>(&backend, so);
        backend.Attach(session->engine());
    }
    void TearDown() override {
        if (!session) return;
        backend.Detach();
        session.reset();
    }
    Engine& e() { return session->engine(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            e().Frame(1.f / 60.f);
            backend.Present();
        }
    }
    std::vector<unsigned char> Shown() {
        std::vector<unsigned char> px;
        EXPECT_TRUE(backend.ReadFrame(px, false)) << "cannot read the frame back";
        return px;
    }
    void Tap(const std::string& path) {
        SceneObject* o = driver::At(e(), path);
        ASSERT_TRUE(o && o->ActiveInHierarchy()) << path << " does not show";
        UiRect r;
        ASSERT_TRUE(UiRectOf(*o, e().ScreenSize(), r)) << path;
        const Vec2 px = CanvasToPixel(*o->GetComponentInParent<Canvas>(), r.Center(), e().ScreenSize());
        e().PushEvent(InputEvent::Pointer(InputEvent::Type::PointerDown, px));
        Steps(1);
        e().PushEvent(InputEvent::Pointer(InputEvent::Type::PointerUp, px));
        Steps(1);
    }

    SdlBackend backend;
    TempDir data;
    std::unique_ptr<Session> session;
};

TEST_P(ContextResetTest, AFreshContextDrawsTheSamePictureAndTheGameGoesOn) {
    Steps(40);
    Tap("HomePanel/Play");
    Steps(150);
    GamePlay& gp = *GamePlay::I();
    ASSERT_FALSE(gp.blockQList.empty());
    Pointer{e()}.Place(*gp.blockQList.front(), 0, 0);
    Steps(90);
    const std::vector<unsigned char> before = Shown();

    // As the driver does: a new context, sharing nothing with the old one, made current, and
    // the event that says so.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext old = SDL_GL_GetCurrentContext();
    ASSERT_TRUE(window && old);
    SDL_GLContext fresh = SDL_GL_CreateContext(window);
    ASSERT_NE(fresh, nullptr) << SDL_GetError();
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&reset);
    Steps(1);
    const std::vector<unsigned char> after = Shown();
    const bool took = SDL_GL_GetCurrentContext() == fresh;
    SDL_GL_DeleteContext(old);  // the driver's own, in real life
    ASSERT_TRUE(took);
    ASSERT_EQ(after.size(), before.size());
    size_t wrong = 0;
    for (size_t i = 0; i < after.size(); i += 4) wrong += std::memcmp(&after[i], &before[i], 3) != 0;
    EXPECT_EQ(wrong, 0u) << "pixels that differ from the frame before the reset, of " << after.size() / 4;

    // The game goes on in the new context: a piece placed, and drawn.
    int filled = 0;
    for (auto& row : gp.gamePlayBoard)
        for (int c : row) filled += c;
    SceneObject* next = nullptr;
    for (SceneObject* p : gp.blockQList)
        if (!next && p && p->ActiveInHierarchy()) next = p;
    ASSERT_NE(next, nullptr) << "no piece left in the queue";
    Pointer{e()}.Place(*next, 4, 3);
    Steps(90);
    int now = 0;
    for (auto& row : gp.gamePlayBoard)
        for (int c : row) now += c;
    EXPECT_GT(now, filled) << "no piece placed after the reset";
    const std::vector<unsigned char> later = Shown();
    EXPECT_NE(std::memcmp(later.data(), after.data(), after.size()), 0) << "the placed piece was not drawn";
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ContextResetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Window" : "Offscreen"; });

}  // namespace
#endif
