// Sharing the game: the picture written, the text and the link handed to the share sheet.
#include "platform/engine/Texture.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "services/ShareOnSocialMedia.h"
#include "tests/services/ServicesTest.h"

namespace {

// A picture with every byte, alpha included, set to one shade: 4 by 3 gives 48 bytes. Different
// sizes and shades let a test tell which picture ended up in the written file.
std::shared_ptr<Texture> Picture(int w, int h, unsigned char shade) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.assign(size_t(w) * h * 4, shade);
    return t;
}

class ShareTest : public ServicesTest {
protected:
    // The picture is replaced after the first frame, so the tests share a small one of known size
    // instead of what the scene brought. The startup log lines are dropped last.
    void SetUp() override {
        Boot();
        Frames(1);
        share().image = Picture(4, 3, 200);
        NewLines();
    }
    ShareOnSocialMedia& share() { return *engine().Find("ShareOnSocialMedia")->GetComponent<ShareOnSocialMedia>(); }
    // Each share writes to this one path, so a test that expects no file must run before any share
    // has succeeded in its engine.
    std::string file() { return engine().paths.cache + "/sharedImage.png"; }
};

TEST_F(ShareTest, TheDefaultTextsByteForByte) {
    const ShareOnSocialMedia& s = share();
    EXPECT_EQ(s.gameName, "Tessaline3D");
    EXPECT_EQ(s.shoreDiscription, "The goal  is simple to make horizonatal row or verticle row,");
    EXPECT_EQ(s.messageText, "share with your friends,");
    EXPECT_EQ(s.gameLink, engine().appSettings.Get("storePageLink"));
    // The name, the description, a blank line and the message, each ended by a newline. The link
    // is not part of this text; it travels in the request's own url field.
    EXPECT_EQ(
        s.SharedText(),
        "Tessaline3D\nThe goal  is simple to make horizonatal row or verticle row,\n\nshare with your friends,\n");
}

TEST_F(ShareTest, BothShareButtonsShareAtTheEndOfTheFrame) {
    for (const char* button : {"HomePanel/Share", "GameOverPanel/Share"}) {
        SCOPED_TRACE(button);
        // The home button is tapped as the scene starts; the game over panel has to be brought up
        // first for its button to be tapped.
        if (std::string(button).starts_with("GameOver")) ui().PenalOn(DisplayPanel::GameOverPanel);
        // Requests pile up over both rounds, so each round is measured against the count before
        // its own tap.
        size_t before = shares().requests.size();
        Tap(button);
        // No further frame is run here: by the time Tap returns, the frame has ended and the share
        // has gone out.
        ASSERT_EQ(shares().requests.size(), before + 1);
        const ShareRequest& r = shares().requests.back();
        EXPECT_EQ(r.files, std::vector<std::string>{file()});
        EXPECT_EQ(r.text, share().SharedText());
        // The link is the one the rate button opens, whatever the object's own field says.
        EXPECT_EQ(r.url, engine().appSettings.Get("storePageLink") + engine().device.packageId);
        auto lines = NewLines();
        EXPECT_TRUE(Has(lines, "ScreenShortPath:" + file())) << Joined(lines);
    }
}

// A link that ends in "id=" leads to no app: the shared link is the very one the rate button
// opens, for this package.
TEST_F(ShareTest, TheSharedLinkIsTheOneTheRateButtonOpens) {
    // The package is changed after Boot, so a link put together at start and kept would still
    // carry the earlier one.
    engine().device.packageId = "org.example.tessaline";
    share().ShareGame();
    Frames(1);
    ui().RateUsButton();
    ASSERT_EQ(shares().requests.size(), 1u);
    ASSERT_EQ(engine().device.openedUrls.size(), 1u);
    EXPECT_EQ(shares().requests[0].url, engine().device.openedUrls[0]);
    EXPECT_TRUE(shares().requests[0].url.ends_with("id=org.example.tessaline")) << shares().requests[0].url;
}

TEST_F(ShareTest, NothingHappensBeforeTheEndOfTheFrame) {
    share().ShareGame();
    // ShareGame only schedules the work: neither the request nor the file may exist until the
    // frame has run to its end.
    EXPECT_TRUE(shares().requests.empty());
    EXPECT_FALSE(Files::Exists(file()));
    Frames(1);
    EXPECT_EQ(shares().requests.size(), 1u);
}

TEST_F(ShareTest, TwoSharesLeaveOneFileWithTheLastPicture) {
    // Two shares wait in the same frame. Both still make a request, which together with the later
    // one gives the three counted below.
    share().ShareGame();
    share().ShareGame();
    share().image = Picture(2, 5, 40);  // changed before the frame ends: both shares write it
    Frames(1);
    share().image = Picture(3, 2, 90);
    share().ShareGame();
    Frames(1);
    EXPECT_EQ(shares().requests.size(), 3u);
    // Counting the pictures in the whole directory also catches a share that wrote under a name of
    // its own.
    size_t pictures = 0;
    for (auto& entry : std::filesystem::directory_iterator(engine().paths.cache))
        if (entry.path().extension() == ".png") ++pictures;
    EXPECT_EQ(pictures, 1u);
    std::string why;
    auto written = Texture::LoadPng(file(), why);
    ASSERT_TRUE(written) << why;
    // Only the last picture, 3 by 2, may be left, not the 2 by 5 one written in the frame before.
    EXPECT_EQ(written->width, 3);
    EXPECT_EQ(written->height, 2);
    EXPECT_EQ(written->rgba, share().image->rgba);
}

// The picture's encoding is kept between shares: a picture painted over in place, or one of
// another size in the same place, is encoded anew.
TEST_F(ShareTest, APictureChangedInPlaceIsSharedAsItIsNow) {
    // The test keeps its own pointer to the shared texture, so it can alter the pixels while the
    // component's pointer stays the same. A kept encoding that was checked by pointer alone would
    // then be out of date.
    auto picture = Picture(4, 3, 200);
    share().image = picture;
    share().ShareGame();
    Frames(1);
    const std::string first = driver::ReadAll(file());
    share().ShareGame();
    Frames(1);
    EXPECT_EQ(driver::ReadAll(file()), first) << "the same picture, the same file";
    // Changes one byte, the green of the second pixel, as bytes 4 to 7 belong to that pixel. Size
    // and pointer are unchanged, so only a look at the pixels reveals it.
    picture->rgba[5] = 17;
    share().ShareGame();
    Frames(1);
    std::string why;
    auto written = Texture::LoadPng(file(), why);
    ASSERT_TRUE(written) << why;
    EXPECT_EQ(written->rgba, picture->rgba) << "painted over in place";
    // 4 by 3 and 3 by 4 both need 48 bytes, so the pixel data stays valid and identical. Only
    // width and height tell this picture from the last.
    picture->width = 3;
    picture->height = 4;
    share().ShareGame();
    Frames(1);
    written = Texture::LoadPng(file(), why);
    ASSERT_TRUE(written) << why;
    EXPECT_EQ(written->width, 3) << "the same pixels in another shape";
    // A kept encoding spares the encoding, not the request: all four shares reach the share sheet.
    EXPECT_EQ(shares().requests.size(), 4u);
}

TEST_F(ShareTest, AFailedStepEndsTheShareThereWithOneErrorLine) {
    struct Case {
        const char* what;
        bool picture;
        bool writableCache;
    } cases[] = {{"no picture", false, true}, {"an unwritable cache directory", true, false}};
    // The order of the cases matters: the second one destroys the cache directory and nothing
    // restores it, so no case can follow that needs to write.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.picture) share().image = nullptr;
        if (!c.writableCache) {
            // The directory must go before a plain file can take its name. With a file there, no
            // path beneath it can be created, so writing the picture fails.
            std::filesystem::remove_all(engine().paths.cache);
            Files::WriteAtomic(engine().paths.cache, "a file where the directory was");
        }
        size_t before = shares().requests.size();
        share().ShareGame();
        Frames(1);
        EXPECT_EQ(shares().requests.size(), before);
        int errors = 0;
        // Each error adds one, since the comparison counts as 1 or 0. TakeNew hands over new lines
        // only, so the second case does not count the first one's error.
        for (auto& e : engine().log.TakeNew()) errors += e.level == Log::Level::Error;
        EXPECT_EQ(errors, 1);
        // Puts a picture back, so that the next case fails at the cache and not for lack of a
        // picture.
        share().image = Picture(4, 3, 200);
    }
}

// The shipped picture is named, not decoded, at start: its first share decodes it and keeps it.
TEST_F(ShareTest, ANamedPictureFileIsDecodedAtTheFirstShareAndKept) {
    const std::string picture = dir.path + "/picture.png";
    ASSERT_TRUE(Files::WriteAtomic(picture, Picture(5, 2, 120)->EncodeToPNG()));
    // With no decoded picture in place, the share has to turn to the named file.
    share().image = nullptr;
    share().imageFile = picture;
    share().ShareGame();
    Frames(1);
    ASSERT_EQ(shares().requests.size(), 1u);
    ASSERT_TRUE(share().image);
    EXPECT_EQ(share().image->width, 5);
    std::string why;
    auto written = Texture::LoadPng(file(), why);
    ASSERT_TRUE(written) << why;
    EXPECT_EQ(written->rgba, Picture(5, 2, 120)->rgba);
    // Decoded once: a file changed afterwards is not read again.
    ASSERT_TRUE(Files::WriteAtomic(picture, "no longer a picture"));
    share().ShareGame();
    Frames(1);
    EXPECT_EQ(shares().requests.size(), 2u);
    for (auto& line : engine().log.TakeNew()) EXPECT_NE(line.level, Log::Level::Error) << line.text;
}

TEST_F(ShareTest, ANamedPictureThatCannotBeDecodedEndsTheShareWithOneErrorLine) {
    // A whole PNG to cut from. Its first 40 bytes keep the header but not the pixel data, so
    // decoding must fail even though the header can be read.
    const std::string png = Picture(6, 6, 30)->EncodeToPNG();
    struct Case {
        const char* what;
        std::string content;  // empty: no file
    } cases[] = {{"a missing file", ""}, {"a text file", "hello"}, {"a PNG cut after its header", png.substr(0, 40)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = dir.path + "/picture.png";
        // Clears the previous case's file, so a case with empty content really has none. Removing
        // a file that is not there is no error.
        std::filesystem::remove(picture);
        if (!c.content.empty()) {
            ASSERT_TRUE(Files::WriteAtomic(picture, c.content));
        }
        share().image = nullptr;
        share().imageFile = picture;
        share().ShareGame();
        Frames(1);
        // No case here ever succeeds, so the list stays empty across the whole loop and needs no
        // count from before.
        EXPECT_TRUE(shares().requests.empty());
        // A failed decode must leave the picture null; a half-made texture kept here would be
        // shared the next time.
        EXPECT_FALSE(share().image);
        EXPECT_FALSE(Files::Exists(file()));
        std::vector<std::string> errors;
        for (auto& line : engine().log.TakeNew())
            if (line.level == Log::Level::Error) errors.push_back(line.text);
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        // The one error line has to name the file that could not be used.
        EXPECT_NE(errors[0].find(picture), std::string::npos) << errors[0];
    }
}

// The check at start reads the picture's header only; a damaged body is found at the share.
TEST(TextureProbe, TellsAPngFromWhatIsNot) {
    TempDir dir;
    auto picture = std::make_shared<Texture>();
    picture->width = 3;
    picture->height = 4;
    picture->rgba.assign(3 * 4 * 4, 9);
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all. The cut
    // at 40 therefore keeps the full header and passes the probe, while the first 8 bytes alone
    // hold no size and fail.
    const std::string png = picture->EncodeToPNG();
    struct Case {
        const char* what;
        std::string content;  // empty: no file
        bool png;
    } cases[] = {
        {"a PNG", png, true},
        {"a PNG cut after its header", png.substr(0, 40), true},
        {"a missing file", "", false},
        {"a text file", "not a picture at all", false},
        {"the PNG signature alone", png.substr(0, 8), false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path + "/p.png";
        std::filesystem::remove(path);
        if (!c.content.empty()) {
            ASSERT_TRUE(Files::WriteAtomic(path, c.content));
        }
        std::string why;
        bool probed = Texture::ProbePng(path, why);
        EXPECT_EQ(probed, c.png) << c.what << ": expected " << c.png << ", got " << probed << " (" << why << ")";
        // The reason is checked only after a refusal, where it must name the path.
        if (!c.png) {
            EXPECT_NE(why.find(path), std::string::npos) << c.what << ": " << why;
        }
    }
}

}  // namespace
