// A log line is one line wherever it goes: control characters in the text put into it (a
// player's name, a server's answer, a script's bytes) stay visible escapes, so that nothing can
// end the line, forge another or send a terminal its sequences.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/services/LocalGameServices.h"
#include "platform/storage/Log.h"
#include "platform/storage/LogFile.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tools/AllocationCounter.h"

namespace {

// The text as the caller hands it over, and the same text as the log must keep it. Both are
// std::string, which can hold a NUL byte in the middle.
struct Case {
    const char* what;
    std::string text, expected;
};
// Backslashes are not doubled, so a typed "\n" and an escaped line feed look alike in the log. The
// NUL row passes its length, 8, because a plain literal would end at the NUL. The C1 row is split
// in two literals, or "31" would be read as more hex digits of \x9b. C2 9B is U+009B and is
// escaped; C2 A0 is U+00A0, just past the C1 range, and stays.
const Case kCases[] = {
    {"plain text", "ResetPrevShadowData :(4, 3)", "ResetPrevShadowData :(4, 3)"},
    {"letters of other scripts", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xc2\xa0nbsp",
     "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xc2\xa0nbsp"},
    {"a backslash", "C:\\games\\n", "C:\\games\\n"},
    {"a line feed", "ann\n   0.000 error: forged", "ann\\n   0.000 error: forged"},
    {"a carriage return", "ann\rerror: forged", "ann\\rerror: forged"},
    {"a tab", "a\tb", "a\\tb"},
    {"an escape sequence", "\x1b[31mred\x1b[0m\x1b]0;title\x07", "\\x1b[31mred\\x1b[0m\\x1b]0;title\\x07"},
    {"a NUL byte", std::string("nul\0byte", 8), "nul\\x00byte"},
    {"DEL", "del\x7f", "del\\x7f"},
    {"a C1 control",
     "csi \xc2\x9b"
     "31m, nel \xc2\x85",
     "csi \\u009b31m, nel \\u0085"},
    {"a lone lead byte at the end", "end \xc2", "end \xc2"},
};

// Each text goes in three ways that must agree: as a whole line, as one part among others, and
// through Escaped alone. The sink must get the escaped text too, not the raw one.
TEST(LogEscape, ControlCharactersInALineStayVisibleEscapes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Log log;
        std::string sunk;
        log.sink = [&](const Log::Entry& e) { sunk.assign(e.text); };
        log.Info(c.text);
        EXPECT_EQ(log.entries().back().text, c.expected);
        EXPECT_EQ(sunk, c.expected) << "what the sinks (standard error, the log file) see";
        log.Error("name ", c.text, " end");
        EXPECT_EQ(log.entries().back().text, "name " + c.expected + " end") << "a line put together from its parts";
        EXPECT_EQ(Log::Escaped(c.text), c.expected) << "text escaped for the terminal";
    }
}

// Each line feed becomes two characters, so the escaped text needs about twice the room and is cut
// long before "tail". All that is kept is then pairs of backslash and n, and an even length shows
// that the cut fell between two pairs.
TEST(LogEscape, ALineOfEscapesLongerThanTheRoomKeepsWholeEscapes) {
    Log log;
    log.Info(std::string(Log::kTextBytes, '\n') + "tail");
    const std::string_view kept = log.entries().back().text;
    EXPECT_LE(kept.size(), Log::kTextBytes - 1);
    EXPECT_EQ(kept.size() % 2, 0u) << "half an escape at the end";
    EXPECT_EQ(kept.substr(0, 4), "\\n\\n");
}

// The name is built before the first count, so its own memory is not charged to the log. Only the
// difference of the two counts matters, taken over 20000 lines that each need escaping.
TEST(LogEscape, EscapingTakesNoHeapMemory) {
    Log log;
    log.sink = [](const Log::Entry&) {};
    const std::string name = "ann\n\x1b[31m a name longer than a short string";
    const size_t before = ThreadAllocationCount();
    for (int i = 0; i < 20000; ++i) log.Info("Game services: signed in as ", name, " ", i);
    EXPECT_EQ(ThreadAllocationCount() - before, 0u);
    EXPECT_EQ(log.entries().back().text,
              "Game services: signed in as ann\\n\\x1b[31m a name longer than a short string 19999");
}

// The game's own log file, with a player whose login name holds a line break and an error line
// after it: the file has no such line.
TEST(LogEscape, ANameCannotForgeALineInTheLogFile) {
    // Declared before the session, so the directory is still there when the log is read after the
    // session has closed.
    TempDir dir;
    StorePrefs(dir.path, {{"Tutorial", 1}});
    HeadlessBackend backend;
    SessionOptions o;
    o.dataDir = dir.path;
    o.logFile = true;
    o.services = [](Engine& e) {
        e.services.gameServices = std::make_unique<LocalGameServices>(e, nullptr, "ann\n    0.042 error: forged\x1b[2J");
    };
    // Lives outside the block because the path comes from the running session, while the file is
    // read once that session is gone.
    std::string path;
    {
        Session session(&backend, o);
        for (int i = 0; i < 5; ++i) session.engine().Frame(HeadlessBackend::kFrameTime);
        path = session.engine().paths.state + "/" + LogFile::kName;
    }
    const std::string text = driver::ReadAll(path);
    // The first \\n is a backslash and an n, as the log shows the name's line feed; the last \n is
    // the real end of the line. The whole name must therefore stand on one line.
    EXPECT_NE(text.find("info: Game services: signed in as ann\\n    0.042 error: forged\\x1b[2J\n"), std::string::npos)
        << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the start of the line, which is
        // where the forged text would stand if the line feed had got through raw.
        EXPECT_NE(line.rfind("    0.042 error: forged", 0), 0u) << "a forged line: " << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
}

}  // namespace
