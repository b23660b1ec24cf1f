// Remote settings over HTTP(S) from a server on 127.0.0.1 that the test runs, in the real scene.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/desktop/CurlRemoteSettings.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "tests/TestSession.h"
#include "tests/desktopservices/FileText.h"
#include "tests/desktopservices/LocalHttpServer.h"

// Handed to posix_spawnp further down, so that openssl runs with the test's own environment.
extern char** environ;

namespace {

// Answer() compares whole log lines with these three texts. If the logged wording changes, it
// finds no match, plays on for its full 20 seconds and returns "(no answer)".
const char* kFromRemote = "New settings loaded this session; update values accordingly.";
const char* kFromCache = "No settings loaded this session; using cached values from a previous session.";
const char* kDefaults = "No settings loaded this session; using default values.";

// Each test calls Launch(), then Answer() to play frames until the origin of the settings is
// logged, and only then checks the setting, the prompt, the cache file and the error count.
class RemoteSettingsDesktopTest : public ::testing::Test {
protected:
    std::string CacheFile() { return Paths::Under(dir.path).cache + "/remote-settings.json"; }
    // A launch whose settings come from `url`; the cache holds what an earlier run kept, if anything.
    void Launch(const std::string& url, const std::string& cached = "") {
        // The earlier session ends before its cache file is replaced and before a new session is
        // built on the same backend.
        session.reset();
        std::string why;
        // The directories must exist already here, since the cache file is written before the
        // session is made.
        ASSERT_TRUE(Paths::Under(dir.path).Create(why)) << why;
        // An empty text writes nothing and removes nothing: a file kept by an earlier launch
        // stays, which is how a second run finds the settings of the first.
        if (!cached.empty()) Files::WriteAtomic(CacheFile(), cached);
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 1;
        CurlRemoteSettings::Limits limits;
        limits.timeoutMs = 1500;  // the game's ten seconds, shortened for the server that never answers
        limits.caFile = caFile;
        // Captures copies, so the function does not depend on the locals of Launch().
        o.services = [url, limits](Engine& e) {
            e.services.remoteSettings = std::make_unique<CurlRemoteSettings>(
                e, url, Paths::Under(e.paths.data).cache + "/remote-settings.json", limits);
        };
        session = std::make_unique<Session>(&backend, o);
        // Set before Answer() plays any frames. The tests expect a fetched "1.0.8" to bring up the
        // update prompt against this version.
        engine().device.version = "1.0.7";
    }
    // Valid only between Launch() and session.reset().
    Engine& engine() { return session->engine(); }
    // Plays frames until the settings' answer is in; the frames never wait for it. Returns the
    // line of the answer's origin, and counts the error lines and the frames played meanwhile.
    std::string Answer() {
        // Far above the 1.5 second fetch limit, so only an answer that fails to come at all runs
        // into it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        errors = 0;
        errorText.clear();
        frames = 0;
        while (std::chrono::steady_clock::now() < until) {
            engine().Frame(HeadlessBackend::kFrameTime);
            ++frames;
            for (auto& e : engine().log.TakeNew()) {
                // Counted before the origin is checked, so an error logged ahead of the origin
                // line, in this frame or an earlier one, is included.
                if (e.level == Log::Level::Error) ++errors, errorText += e.text;
                if (e.text == kFromRemote || e.text == kFromCache || e.text == kDefaults) {
                    origin = e.text;
                    // The answer's own lines come in the same frame.
                    for (auto& more : engine().log.TakeNew())
                        if (more.level == Log::Level::Error) ++errors, errorText += more.text;
                    return origin;
                }
            }
            // Gives the fetch time to progress without a busy loop. With 5 ms a round, a fetch
            // that waits out its 1.5 seconds sees at most about 300 frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Equals none of the three origin lines, so the caller's comparison fails with a readable
        // value.
        return "(no answer)";
    }
    bool PromptShown() { return engine().Find("UpdatePanel")->activeSelf(); }
    // The fallback "(absent)" tells a missing setting from one that is present.
    std::string Setting() { return engine().services.remoteSettings->GetString("Version", "(absent)"); }

    // Members are destroyed in reverse order, so the session goes before the backend it points to
    // and before the directory it works in.
    TempDir dir;
    HeadlessBackend backend;
    std::unique_ptr<Session> session;
    std::string caFile;
    std::string origin;
    // This count, errorText and frames start afresh with each call of Answer().
    int errors = 0;
    std::string errorText;
    int frames = 0;
};

TEST_F(RemoteSettingsDesktopTest, AGoodAnswerIsAppliedAndKeptForTheNextRun) {
    LocalHttpServer server(
        [](const std::string&) { return LocalHttpServer::Reply("200 OK", R"({"Version": "1.0.8"})"); });
    Launch(server.Url());
    EXPECT_EQ(Answer(), kFromRemote);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(PromptShown());
    EXPECT_EQ(Setting(), "1.0.8");
    // The cache holds the body exactly as the server sent it, down to the space after the colon.
    EXPECT_EQ(FileText(CacheFile(), ""), R"({"Version": "1.0.8"})");
    EXPECT_EQ(server.requests, 1);

    // The next run cannot reach the server: the kept settings apply, with no update check.
    Launch("http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/settings.json");
    // Launch() was given no cached text, so the file read here is the one the first run wrote.
    EXPECT_EQ(Answer(), kFromCache);
    EXPECT_EQ(Setting(), "1.0.8");
    EXPECT_FALSE(PromptShown());
}

TEST_F(RemoteSettingsDesktopTest, NoAddressMeansTheCacheOrTheDefaults) {
    struct Case {
        const char* cached;
        const char* origin;
        const char* version;
        // A missing cache is no error. One that is damaged, or that holds a number as a setting,
        // costs one error line and gives the defaults.
        int errors;
    } cases[] = {{"", kDefaults, "(absent)", 0},
                 {R"({"Version": "1.0.5"})", kFromCache, "1.0.5", 0},
                 {"{damaged", kDefaults, "(absent)", 1},
                 {R"({"Version": 108})", kDefaults, "(absent)", 1}};
    for (const Case& c : cases) {
        // Launch() leaves the file alone when the cached text is empty, so without this a case
        // with no cache would read whatever the case before it had left.
        std::filesystem::remove(CacheFile());
        Launch("", c.cached);
        SCOPED_TRACE(std::string("cache: ") + (*c.cached ? c.cached : "(none)"));
        EXPECT_EQ(Answer(), c.origin);
        EXPECT_EQ(Setting(), c.version);
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(RemoteSettingsDesktopTest, AFailedFetchLogsOneErrorAndKeepsTheLastGoodSettings) {
    // The cached version is 1.0.5, while the refused bodies that name a usable version say 1.0.9,
    // so the setting shows at once if a failed answer slipped through.
    const std::string good = R"({"Version": "1.0.5"})";
    // 70 * 1024 is 71,680 characters, above the limit of 65,536. The body is otherwise a valid
    // object of texts, so its size is the only ground for refusing it. It is served once with a
    // length and once without, where the limit can only be applied to the bytes as they arrive.
    std::string big(70 * 1024, ' ');
    big = "{\"Version\": \"1.0.9\", \"pad\": \"" + big + "\"}";
    int closed = LocalHttpServer::ClosedPort();
    struct Case {
        const char* what;
        // Some fragments leave out a first letter, as "onnect" does, so that they match with
        // either a capital or a small one.
        const char* because;  // in the error line
        // Null means that no server is started and the closed port is used.
        LocalHttpServer::Answer answer;
    } cases[] = {
        {"an unreachable server", "onnect", nullptr},
        {"a server that never answers", "imed out", [](const std::string&) { return std::string(); }},
        {"an answer over the size limit", "larger than 65536 bytes",
         [&](const std::string&) { return LocalHttpServer::Reply("200 OK", big); }},
        {"an answer over the size limit with no length", "larger than 65536 bytes",
         [&](const std::string&) { return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big; }},
        {"malformed JSON", "no JSON object",
         [](const std::string&) { return LocalHttpServer::Reply("200 OK", R"({"Version": )"); }},
        {"JSON that is no object", "no JSON object",
         [](const std::string&) { return LocalHttpServer::Reply("200 OK", "[\"1.0.9\"]"); }},
        // Settings of another kind than text: not turned into text and kept, but refused.
        {"a number", "is 108.5, not a text",
         [](const std::string&) { return LocalHttpServer::Reply("200 OK", R"({"Version": 108.5})"); }},
        {"null", "is null, not a text",
         [](const std::string&) { return LocalHttpServer::Reply("200 OK", R"({"Version": null})"); }},
        {"an array", "not a text",
         [](const std::string&) { return LocalHttpServer::Reply("200 OK", R"({"Version": ["1.0.9"]})"); }},
        {"an object", "not a text",
         [](const std::string&) { return LocalHttpServer::Reply("200 OK", R"({"Version": {"v": "1.0.9"}})"); }},
        {"a text beside a number", "is 3, not a text",
         [](const std::string&) { return LocalHttpServer::Reply("200 OK", R"({"Version": "1.0.9", "Pad": 3})"); }},
        {"a server error", "500",
         [](const std::string&) { return LocalHttpServer::Reply("500 Oops", R"({"Version": "1.0.9"})"); }},
        {"a redirect loop", "edirect",
         [](const std::string& line) {
             // Cuts the path out of the request line: in "GET /a HTTP/1.1" the second space is at
             // 6, so substr(4, 2) gives "/a" and the reply points to "/ax". The address grows with
             // each redirect, so only a limit on their number ends the chain.
             std::string path = line.substr(4, line.find(' ', 4) - 4);
             return LocalHttpServer::Reply("302 Found", "", "Location: " + path + "x\r\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one case only, so the request count starts anew with each server.
        std::unique_ptr<LocalHttpServer> server;
        std::string url = "http://127.0.0.1:" + std::to_string(closed) + "/settings.json";
        if (c.answer) {
            server = std::make_unique<LocalHttpServer>(c.answer);
            url = server->Url();
        }
        Launch(url, good);
        EXPECT_EQ(Answer(), kFromCache);
        EXPECT_EQ(errors, 1);
        EXPECT_NE(errorText.find(c.because), std::string::npos) << errorText;
        EXPECT_EQ(Setting(), "1.0.5");
        EXPECT_FALSE(PromptShown());
        // A failed fetch must not touch the cache, or the next run would lose the last good
        // settings.
        EXPECT_EQ(FileText(CacheFile(), ""), good);
        // A fetch that fails at once may be over before the second frame; one that waits out its
        // time limit shows that the frames never wait for it.
        if (std::string(c.what) == "a server that never answers") {
            EXPECT_GT(frames, 1) << "the frames went on while the fetch was under way";
        }
        if (std::string(c.what) == "a redirect loop") {
            EXPECT_EQ(server->requests, 4) << "the first request and three redirects";
        }
        session.reset();  // before its server goes
    }
}

TEST_F(RemoteSettingsDesktopTest, AnUnwritableCacheStillAppliesTheNewSettings) {
    LocalHttpServer server(
        [](const std::string&) { return LocalHttpServer::Reply("200 OK", R"({"Version": "1.0.8"})"); });
    Launch(server.Url());
    // The cache directory is gone and a file stands in its place.
    std::filesystem::remove_all(engine().paths.cache);
    // Launch() creates this directory itself, so it can be replaced only afterwards, and before
    // Answer() plays the frames. With a plain file at that path, nothing can be created beneath
    // it, whatever rights the test runs with.
    Files::WriteAtomic(engine().paths.cache, "not a directory");
    EXPECT_EQ(Answer(), kFromRemote);
    // The one error is the failed write of the cache; the fetched settings apply all the same.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Setting(), "1.0.8");
    EXPECT_TRUE(PromptShown());
}

// A TLS server of openssl's own, with a certificate made for the test and signed by nobody.
class SelfSignedServer {
public:
    // Makes the key and certificate first and waits for them, then starts s_server in the
    // background and polls for up to 200 * 25 ms, or 5 seconds, until it takes a connection.
    explicit SelfSignedServer(const std::string& dir) {
        cert = dir + "/cert.pem";
        std::string key = dir + "/key.pem";
        // The address is given as a subjectAltName because a client checks an IP address against
        // that entry; without it the trusted fetch could fail over the name. -nodes leaves the key
        // unencrypted, so s_server needs no passphrase.
        ok = Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                  "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                 true);
        port = LocalHttpServer::ClosedPort();
        if (ok)
            ok = Run({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", cert, "-key", key,
                      "-www", "-quiet"},
                     false);
        // Ready when it takes a connection.
        for (int i = 0; ok && i < 200 && !Listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~SelfSignedServer() {
        // Without a started server pid_ is still -1, and kill(-1, ...) would signal every process
        // this user may signal. The waitpid after it reaps the child, so no zombie is left.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Probes with a real connection to the loopback address and closes it without starting a TLS
    // handshake.
    bool Listening() const {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return up;
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }
    // True once s_server has been spawned, even if it did not accept a connection in time, so a
    // caller checks Listening() as well.
    bool ok = false;
    int port = 0;
    std::string cert;

private:
    // With wait, returns whether the program ended with status 0. Without it, returns as soon as
    // the program is started and keeps its pid for the destructor.
    bool Run(const std::vector<std::string>& argv, bool wait) {
        std::vector<char*> args;
        // posix_spawnp wants char* but does not change the strings. The pointers stay good because
        // argv outlives the call.
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // The argument list must end with a null pointer.
        args.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // With its input and output on /dev/null, openssl cannot wait for the terminal or write
        // into the test's output.
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // posix_spawnp returns the error number itself; on failure there is no child to wait for.
        if (rc != 0) return false;
        if (!wait) {
            pid_ = pid;
            return true;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A program ended by a signal counts as failed too, as WIFEXITED is then false.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    pid_t pid_ = -1;
};

TEST_F(RemoteSettingsDesktopTest, ASelfSignedCertificateIsRefused) {
    SelfSignedServer server(dir.path);
    ASSERT_TRUE(server.ok && server.Listening()) << "openssl could not start a TLS server";
    // The same server with its certificate trusted answers: the refusal is the certificate's.
    CurlRemoteSettings::Limits trusting;
    // A self-signed certificate is its own issuer, so naming it as the CA file is enough to trust
    // it.
    trusting.caFile = server.cert;
    auto trusted = CurlRemoteSettings::Fetch(server.Url(), trusting);
    EXPECT_TRUE(trusted.ok) << trusted.error;
    // Default limits do not name the test's certificate, and nothing else vouches for it.
    auto refused = CurlRemoteSettings::Fetch(server.Url(), CurlRemoteSettings::Limits{});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("certificate"), std::string::npos) << refused.error;

    // caFile is empty in this launch, so the whole game meets the same refusal: one error line,
    // and the cached settings apply.
    Launch(server.Url(), R"({"Version": "1.0.5"})");
    EXPECT_EQ(Answer(), kFromCache);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Setting(), "1.0.5");
}

}  // namespace
