// Scripted play on any script, against the real scene on the headless backend: output or a
// line naming the bad input, never a crash. Each script gets a fresh game and at most a few
// seconds of game time, so that "frames 1000000" ends too.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ScriptedPlay.h"
#include "fuzz/FuzzFile.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dataDir = [] {
        std::string dir = FuzzFile("data");
        return dir;
    }();
    HeadlessBackend backend;
    SessionOptions options;
    options.dataDir = dataDir;
    options.seed = 1;
    Session session(&backend, options);
    if (!session.error().empty()) return 0;
    std::ostringstream out, err;
    ScriptedPlay play(session.engine(), out, err);
    int frames = 0;
    play.frame = [&](float dt) {
        if (++frames > 300) play.Stop();
        session.engine().Frame(dt);  // `step` asks for any time step; the engine caps it
    };
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    play.Run(script);
    return 0;
}
