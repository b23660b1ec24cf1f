// The command line as a player and a packager meet it: help, version, and wrong options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

// Runs the real binary with `args` (shell words) and an empty standard input.
driver::Run Tessaline(const std::string& args) { return driver::RunBinary(args); }

// Text that ends in a newline gives no extra empty entry, while blank lines inside it are kept.
// Output of "a\n\nb\n" therefore becomes three lines: "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(CommandLine, HelpGivesEveryOptionOneLineAndNamesTheLog) {
    driver::Run r = Tessaline("--help");
    ASSERT_EQ(r.code, 0) << r.Report();
    EXPECT_EQ(r.err, "");
    auto lines = Lines(r.out);
    // The loop ties each option to the start of a line: two spaces, the option, one space. The
    // closing space keeps a longer option with the same beginning from counting, and an option
    // mentioned inside another's description is not counted either.
    for (const char* option : {"--help", "--version", "--fullscreen", "--window", "--data-dir", "--seed", "--headless",
                               "--offscreen", "--script", "--record", "--verify"}) {
        int starting = 0;
        // Searching backwards from position 0 can only match at position 0, so this is a prefix
        // test.
        for (const auto& l : lines)
            if (l.rfind(std::string("  ") + option + " ", 0) == 0) ++starting;
        EXPECT_EQ(starting, 1) << option << " should start exactly one line of:\n" << r.out;
    }
    EXPECT_NE(r.out.find("$XDG_STATE_HOME/tessaline/tessaline.log"), std::string::npos) << r.out;
    for (const auto& l : lines) EXPECT_LE(l.size(), 100u) << "too wide for a terminal: " << l;
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
    driver::Run r = Tessaline("--version");
    ASSERT_EQ(r.code, 0) << r.Report();
    // The whole output is compared, final newline included, so an added line would fail here.
    // TESSALINE_VERSION must be defined by the build as a string literal.
    EXPECT_EQ(r.out, std::string("tessaline ") + TESSALINE_VERSION + "\n");
}

TEST(CommandLine, WrongOptionsSayWhatIsWrongAndExitWithTwo) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--frobnicate", "unknown option: --frobnicate"},
        {"-x", "unknown option: -x"},
        {"--window", "--window needs a value"},
        {"--window 0x960", "--window needs a size such as 540x960, not 0x960"},
        {"--window 540", "--window needs a size such as 540x960, not 540"},
        {"--window ' 540x960'", "--window needs a size such as 540x960, not  540x960"},
        {"--window 540x-9", "--window needs a size such as 540x960, not 540x-9"},
        {"--seed -1", "--seed needs a non-negative integer, not -1"},
        {"--script", "--script needs a value"},
        {"--record", "--record needs a value"},
        {"--headless --offscreen", "--headless and --offscreen exclude each other"},
        {"--headless --fullscreen", "--fullscreen needs a window"},
        {"--verify a --script b", "--verify replays a recording by itself"},
    };
    // The arguments pass through a shell, so the quotes in ' 540x960' keep the leading space, and
    // the expected message shows two spaces after "not". The message is searched for, not compared
    // whole, because the error output must also mention --help. Standard output has to stay empty.
    for (const auto& c : cases) {
        driver::Run r = Tessaline(c.args);
        EXPECT_EQ(r.code, 2) << "args: " << c.args << "\nstderr: " << r.err;
        EXPECT_NE(r.err.find(std::string("tessaline: ") + c.says), std::string::npos)
            << "args: " << c.args << "\nexpected to say: " << c.says << "\nactual: " << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << "args: " << c.args << " should point to --help";
        EXPECT_EQ(r.out, "") << "args: " << c.args;
    }
}

}  // namespace
