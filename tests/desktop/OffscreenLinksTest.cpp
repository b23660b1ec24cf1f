// A run on SDL's offscreen driver is a window nobody sees: a scripted player pressing "Rate"
// must not start the desktop's browser. The link is recorded, as a headless run records it.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sdl/SdlBackend.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/desktop/OffscreenOptions.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

TEST(OffscreenRun, TheRateButtonRecordsItsLinkAndOpensNoBrowser) {
    SdlBackend backend;
    SdlBackend::Options o = OffscreenOptions();
    OPEN_OR_SKIP(backend, o);
    TempDir data;
    StorePrefs(data.path, {{"Tutorial", 1}});
    SessionOptions so;
    so.dataDir = data.path;
    so.assetDir = TESSALINE_ASSET_DIR;
    auto session = std::make_unique<Session>(&backend, so);
    Engine& e = session->engine();
    backend.Attach(e);
    for (int i = 0; i < 30; ++i) e.Frame(1.f / 60.f);
    EXPECT_FALSE(e.device.onOpenURL) << "links of an offscreen run go to the desktop";
    ASSERT_TRUE(driver::Tap(e, "HomePanel/Rate"));
    EXPECT_EQ(e.device.openedUrls.size(), 1u) << "the press asked for no link";
    backend.Detach();
}

}  // namespace
#endif
