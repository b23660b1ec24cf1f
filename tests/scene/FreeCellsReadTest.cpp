// A busy board reads at a glance: on the real renderer, a free cell among filled ones shows at
// least half of its tile, in every theme, wherever it lies on the board.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "platform/engine/Camera.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/TestSession.h"
#include "tests/desktop/OffscreenOptions.h"
#include "tests/desktop/VideoDriverSkip.h"
#include "ui/ThemeManager.h"

namespace {

class FreeCellsReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!backend.Open(OffscreenOptions(), error)) {
            SKIP_WITHOUT_VIDEO_DRIVER(NoVideoDriver(backend), error);
            FAIL() << "the offscreen renderer did not start: " << error;
        }
        StorePrefs(data.path, {{"Tutorial", 1}});
        SessionOptions so;
        so.dataDir = data.path;
        so.seed = 7;
        so.assetDir = TESSALINE_ASSET_DIR;
        session = std::make_unique<Session>(&backend, so);
        backend.Attach(session->engine());
        UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
        GamePlay::I()->CreateGameBoard();
        Frames(40);
        GamePlay::I()->ResetQBlock();  // nothing but the board
        Frames(2);
    }
    void TearDown() override {
        if (!session) return;
        backend.Detach();
        session.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            session->engine().Frame(1.f / 60.f);
            backend.Present();
        }
    }
    void Fill(bool filled, const std::vector<std::pair<int, int>>& holes) {
        GamePlay& gp = *GamePlay::I();
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                bool on = filled && std::find(holes.begin(), holes.end(), std::pair{r, c}) == holes.end();
                gp.gamePlayBoard[size_t(r)][size_t(c)] = gp.gamePlayBoard2[size_t(r)][size_t(c)] = on;
                gp.CubeOf(r, c)->SetActive(on);
            }
        Frames(2);
    }
    // The pixels of the tile of (row, column) that show its own colour, lit or in a shadow.
    int TilePixels(int row, int column) {
        std::vector<unsigned char> rgba;
        EXPECT_TRUE(backend.ReadFrame(rgba, true));
        Engine& e = session->engine();
        const Vec2 screen = e.ScreenSize();
        GamePlay& gp = *GamePlay::I();
        const Color t = gp.boardTileColor[size_t((row ^ column) & 1)]->color;
        // The tile's top, on the ground: 1.42 wide and 1.57 deep around its cell.
        const float x = 1.5f * float(column), z = 1.65f * float(row);
        const Vec2 a = e.mainCamera->WorldToScreenPoint({x - 0.71f, 0, z - 0.785f}, screen),
                   b = e.mainCamera->WorldToScreenPoint({x + 0.71f, 0, z + 0.785f}, screen);
        const int x0 = int(std::ceil(std::min(a.x, b.x))) + 1, x1 = int(std::floor(std::max(a.x, b.x))) - 1;
        const int y0 = int(std::ceil(std::min(a.y, b.y))) + 1, y1 = int(std::floor(std::max(a.y, b.y))) - 1;
        const float tr = t.r * 255, tg = t.g * 255, tb = t.b * 255;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int px = x0; px <= x1; ++px) {
                // GL rows run bottom up.
                const unsigned char* p = &rgba[(size_t(int(screen.y) - 1 - y) * size_t(screen.x) + size_t(px)) * 4];
                // The tile's colour at some brightness: its lit top, or darker under a shadow.
                const float k = (p[0] * tr + p[1] * tg + p[2] * tb) / (tr * tr + tg * tg + tb * tb);
                const float d = std::hypot(p[0] - k * tr, p[1] - k * tg, p[2] - k * tb);
                n += k > 0.4f && k < 1.08f && d < 10;
            }
        return n;
    }

    SdlBackend backend;
    TempDir data;
    std::unique_ptr<Session> session;
};

TEST_F(FreeCellsReadTest, EachFreeCellOfAFullBoardShowsAtLeastHalfItsTileInEveryTheme) {
    // Isolated holes on every row, from the near corner to the far one.
    const std::vector<std::pair<int, int>> holes{{0, 0}, {1, 3}, {2, 6}, {3, 1}, {4, 5}, {5, 0}, {6, 2}, {7, 7}};
    std::ostringstream failures;
    for (size_t theme = 0; theme < ThemeManager::I()->theme.size(); ++theme) {
        ThemeManager::I()->SetTheme(int(theme));
        Fill(false, holes);
        std::vector<int> whole;
        for (auto [r, c] : holes) whole.push_back(TilePixels(r, c));
        Fill(true, holes);
        for (size_t i = 0; i < holes.size(); ++i) {
            const int seen = TilePixels(holes[i].first, holes[i].second);
            ASSERT_GT(whole[i], 100) << "the tile is not found on an empty board";
            if (seen * 2 < whole[i])
                failures << ThemeManager::I()->theme[theme]->name << ": cell (" << holes[i].first << ", "
                         << holes[i].second << ") shows " << seen << " of its " << whole[i] << " pixels\n";
        }
    }
    EXPECT_EQ(failures.str(), "");
}

}  // namespace
#endif
