// The window's size kept between runs: read back as written, and a damaged file gives the
// default size with one reason, never a crash.
#include <gtest/gtest.h>

#include <fstream>

#include "app/WindowSize.h"
#include "platform/storage/Files.h"
#include "tests/TestSession.h"

namespace {

// Round-trips window sizes through Save and Load, then checks the two ways Load can return no
// size. A missing file leaves the error empty, while an unusable one fills it, so the error text
// tells the two apart. Each case works in its own temporary directory, so no file carries over to
// the next.
TEST(WindowSize, ReadsBackWhatItWroteClampedToWhatAScreenCanShow) {
    struct Case {
        // The last case is out of range on both sides: 50 reads back as 200 and 40000 as 16384.
        int w, h, readW, readH;
    } cases[] = {{540, 960, 540, 960}, {1920, 1080, 1920, 1080}, {50, 40000, 200, 16384}};
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.path + WindowSize::kFile, error;
        ASSERT_TRUE(WindowSize::Save(path, {c.w, c.h}, error)) << error;
        auto size = WindowSize::Load(path, error);
        ASSERT_TRUE(size) << c.w << "x" << c.h << ": " << error;
        EXPECT_EQ(size->width, c.readW) << "wrote " << c.w << "x" << c.h;
        EXPECT_EQ(size->height, c.readH) << "wrote " << c.w << "x" << c.h;
    }
}

TEST(WindowSize, NoFileIsNoSizeAndNoError) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(WindowSize::Load(dir.path + WindowSize::kFile, error));
    EXPECT_EQ(error, "");
}

TEST(WindowSize, ADamagedFileGivesTheDefaultAndSaysWhy) {
    struct Case {
        const char* content;
        const char* why;
    } cases[] = {
        {"", "is not a JSON object"},
        {"{\"width\": 540, \"height\":", "is not a JSON object"},
        {"[540, 960]", "is not a JSON object"},
        {"{\"width\": 540}", "holds no width and height"},
        {"{\"width\": \"540\", \"height\": 960}", "holds no width and height"},
        {"{\"width\": 540.5, \"height\": 960}", "holds no width and height"},
        {"{\"width\": 0, \"height\": 960}", "holds no width and height"},
        {"{\"width\": 540, \"height\": 99999999999}", "holds no width and height"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.path + WindowSize::kFile, error;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it.
        std::ofstream(path) << c.content;
        auto size = WindowSize::Load(path, error);
        // gtest evaluates the streamed text only on failure, when size holds a value, so an empty
        // result is not dereferenced.
        EXPECT_FALSE(size) << "content: " << c.content << " read as " << size->width << "x" << size->height;
        // The path and the reason must stand together, in that order.
        EXPECT_NE(error.find(path + " " + c.why), std::string::npos)
            << "content: " << c.content << "\nexpected: " << c.why << "\nactual: " << error;
        EXPECT_NE(error.find("default window size"), std::string::npos) << error;
    }
}

}  // namespace
