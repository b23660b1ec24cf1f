// Start-up to the first presented frame: tessaline (window, renderer, fonts, the scene, one
// frame) against minimal_gl (window, context, one cleared frame). Both run as fresh processes
// under SDL's offscreen driver at 1080 x 1920 and exit after that frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartupTessaline(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "tessaline-startup").string();
    std::filesystem::create_directories(dir);
    std::string script = dir + "/first-frame.txt";
    std::ofstream(script) << "frames 1\nquit\n";
    for (auto _ : state)
        if (!Spawn({TESSALINE_BINARY, "--offscreen", "--seed", "1", "--data-dir", dir + "/data", "--script", script}))
            state.SkipWithError("tessaline failed");
}

void StartupMinimalGl(benchmark::State& state) {
    for (auto _ : state)
        if (!Spawn({MINIMAL_GL_BINARY, "--offscreen"})) state.SkipWithError("minimal_gl failed");
}

}  // namespace

BENCHMARK(StartupTessaline)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(StartupMinimalGl)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
