#pragma once

// The game's binary as a live process, its standard input a real pipe the test writes to: for
// runs that wait for their script's next line, and signals sent while they wait.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "platform/engine/Routine.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

class LiveRun {
public:
    // Starts `args` (shell words; `env` is given to env(1): "-u HOME X=1") with its output into files under `dir`.
    LiveRun(const std::string& dir, const std::string& args, const std::string& env = "")
        : out_(dir + "/live.out"), err_(dir + "/live.err") {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[0], STDIN_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::string cmd = std::string(env.empty() ? "exec '" : "exec env " + env + " '") + TESSALINE_BINARY + "' " +
                              args + " > '" + out_ + "' 2> '" + err_ + "'";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        in_ = fds[1];
        fcntl(in_, F_SETFD, FD_CLOEXEC);
    }
    ~LiveRun() {
        CloseInput();
        if (pid_ > 0 && code_ == kRunning) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    bool Write(const std::string& text) {
        return in_ >= 0 && write(in_, text.data(), text.size()) == ssize_t(text.size());
    }
    void CloseInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    // Waits until standard output holds `lines` lines; false if the run ended or time ran out first.
    bool WaitForLines(size_t lines, double seconds = 60) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            std::string text = Out();
            size_t n = 0;
            for (char c : text) n += c == '\n';
            if (n >= lines) return true;
            if (Ended(0)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // True once the process has ended, waiting at most `seconds`; its exit code then in code().
    bool Ended(double seconds) {
        if (code_ != kRunning) return true;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Signal(int sig) { kill(pid_, sig); }
    int code() const { return code_; }
    std::string Out() const { return driver::ReadAll(out_); }
    std::string Err() const { return driver::ReadAll(err_); }

private:
    static constexpr int kRunning = -1000;
    std::string out_, err_;
    pid_t pid_ = -1;
    int in_ = -1;
    int code_ = kRunning;
};

// Runs a shell command line around the binary (`BIN` stands for it) to its end, and gives back
// its output.
inline driver::Run Shell(const std::string& line) {
    TempDir io;
    std::string cmd = line;
    for (size_t at; (at = cmd.find("BIN")) != std::string::npos;)
        cmd.replace(at, 3, std::string("'") + TESSALINE_BINARY + "'");
    driver::Run r;
    r.command = cmd;
    int status = std::system((cmd + " > '" + io.path + "/out' 2> '" + io.path + "/err'").c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = driver::ReadAll(io.path + "/out");
    r.err = driver::ReadAll(io.path + "/err");
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
        if (!l.empty()) r.lines.push_back(l);
    return r;
}
