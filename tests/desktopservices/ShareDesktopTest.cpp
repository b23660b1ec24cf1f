// Sharing on the desktop: the picture in the cache directory, the text and the link on the
// clipboard, and a message over the game for two seconds.
#include "platform/input/Clipboard.h"
#include "platform/engine/Texture.h"
#include "platform/services/ClipboardShareSheet.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "services/ShareOnSocialMedia.h"
#include "tests/ui/ScreensTest.h"

namespace {

// Drives a share from the home screen in a headless session and checks what it leaves behind: the
// picture in the cache, the clipboard text and the message. SetUp does not call the base class's,
// so it builds the whole session itself, with ClipboardShareSheet as the share sheet. The tests
// tap, step time forward and look the message up again through Message().
class ShareDesktopTest : public ScreensTest {
protected:
    void SetUp() override {
        // Any earlier session ends before the preferences are stored and a new one starts on the
        // same backend.
        session.reset();
        StorePrefs(dir.path, {{"Tutorial", 1}});
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 1;
        o.assetDir = TESSALINE_ASSET_DIR;  // the shipped picture
        o.services = [](Engine& e) { e.services.shareSheet = std::make_unique<ClipboardShareSheet>(e); };
        session = std::make_unique<Session>(&backend, o);
        Frames(1);
    }
    // An object marked destroyed counts as gone, even if the engine can still find it by name.
    SceneObject* Message() {
        SceneObject* m = engine().Find("ServiceMessage");
        return m && !m->IsDestroyed() ? m : nullptr;
    }
};

TEST_F(ShareDesktopTest, TheShippedPictureIsWrittenAndTheTextAndLinkCopied) {
    std::string why;
    auto shipped = Texture::LoadPng(std::string(TESSALINE_ASSET_DIR) + "/share.png", why);
    ASSERT_TRUE(shipped) << why << ": the shipped share picture is missing; scripts/share-picture.sh makes it";
    Tap("HomePanel/Share");
    std::string file = engine().paths.cache + "/sharedImage.png";
    auto written = Texture::LoadPng(file, why);
    ASSERT_TRUE(written) << why;
    EXPECT_EQ(written->width, shipped->width);
    EXPECT_EQ(written->height, shipped->height);
    // Compares decoded pixels, not file bytes, so the written PNG may be compressed differently.
    EXPECT_TRUE(written->rgba == shipped->rgba);
    EXPECT_EQ(engine().services.clipboard->GetText(),
              "Tessaline3D\nThe goal  is simple to make horizonatal row or verticle row,\n\nshare with your "
              "friends,\n" +
                  engine().appSettings.Get("storePageLink") + engine().device.packageId);
    SceneObject* m = Message();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->FindDescendant("Text")->GetComponent<Label>()->text,
              "Text and link copied to the clipboard.\nPicture: " + file);
    // It stays for two seconds and takes no press meanwhile: the buttons under it still work.
    Seconds(1.8f);
    EXPECT_NE(Message(), nullptr);
    // 1.8 + 0.4 = 2.2 seconds, just past the limit.
    Seconds(0.4f);
    EXPECT_EQ(Message(), nullptr);
}

TEST_F(ShareDesktopTest, AShareAgainReplacesTheMessageAndTheFile) {
    Tap("HomePanel/Share");
    Seconds(1);
    Tap("HomePanel/Share");
    // By now 2.5 seconds have passed since the first share but 1.5 since the second, so a message
    // still on the first one's timer would be gone.
    Seconds(1.5f);
    ASSERT_NE(Message(), nullptr) << "the second message has its own two seconds";
    int messages = 0;
    // Destroyed siblings may still be listed, so they are left out of the count.
    for (auto& c : Message()->parent()->children()) messages += c->name == "ServiceMessage" && !c->IsDestroyed();
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(engine().log.Count("ScreenShortPath:" + engine().paths.cache + "/sharedImage.png"), 2);
}

}  // namespace
