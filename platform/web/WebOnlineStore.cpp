/*
 * Holds one service address's credentials and unsent submissions in memory and mirrors them to a
 * JSON file shared by several addresses. Each public method first calls Read, which loads the file
 * once; from then on the members are what counts, and a change to them is followed by Write.
 * Results are posted to the main thread, so a callback does not run inside the call that asked for
 * it.
 */
#include "platform/web/WebOnlineStore.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

namespace {
// The service takes bodies of at most 64 KiB: room for hundreds of games waiting.
constexpr size_t kFileLimit = 64 * 1024 * 1024;
}  // namespace

WebOnlineStore::WebOnlineStore(Engine& engine, std::string path, std::string address)
    : engine_(engine), path_(std::move(path)), address_(std::move(address)) {}

void WebOnlineStore::Read() {
    if (read_) return;
    // Set before the file is touched, so a missing or damaged file is tried once and later calls
    // go on from memory.
    read_ = true;
    Files::Reading file = Files::Read(path_, kFileLimit);
    if (file.status == Files::Reading::Status::Missing) return;
    try {
        if (!file.ok()) throw std::runtime_error(file.error);
        nlohmann::json all = nlohmann::json::parse(file.text);
        // An address the file does not know yields an empty object, hence no player and an empty
        // queue. A file without "services" throws and is handled as damaged.
        const nlohmann::json& mine = all.at("services").value(address_, nlohmann::json::object());
        if (mine.contains("credentials")) {
            const nlohmann::json& c = mine["credentials"];
            credentials_ = OnlineCredentials{c.at("player").get<std::string>(), c.at("secret").get<std::string>(),
                                             c.at("name").get<std::string>()};
        }
        // A row kept before its next try was goes at once.
        for (const nlohmann::json& q : mine.value("queue", nlohmann::json::array()))
            queue_.push_back({q.at("id").get<long long>(), q.at("body").get<std::string>(), q.at("attempts").get<int>(),
                              q.value("nextTry", 0LL)});
        lastId_ = mine.value("lastId", 0LL);
        // A new id must lie above every waiting one: with a stored lastId of 3 and rows 4 and 7
        // this gives 7, and the next Queue hands out 8.
        for (const QueuedSubmission& q : queue_) lastId_ = std::max(lastId_, q.id);
    } catch (const std::exception& e) {
        // Kept aside rather than written over: a player's secret may still be read out of it.
        engine_.log.Error("Online: " + path_ + " cannot be read (" + e.what() + "); it is kept as " + path_ +
                          ".damaged and the board begins afresh");
        if (file.ok()) Files::WriteAtomic(path_ + ".damaged", file.text);
        // The exception may have come halfway, with the credentials and some rows already taken
        // over.
        credentials_.reset();
        queue_.clear();
        lastId_ = 0;
        Files::Remove(path_);
    }
}

void WebOnlineStore::Write() {
    // The other services' parts stay as they were.
    nlohmann::json all = {{"services", nlohmann::json::object()}};
    // Read afresh because the other addresses' parts are not held in memory.
    Files::Reading file = Files::Read(path_, kFileLimit);
    if (file.ok()) {
        // With exceptions off, bad text gives a discarded value, which fails is_object, and the
        // empty root above is used.
        nlohmann::json old = nlohmann::json::parse(file.text, nullptr, false);
        if (old.is_object() && old.contains("services") && old["services"].is_object()) all = std::move(old);
    }
    nlohmann::json mine = {{"lastId", lastId_}, {"queue", nlohmann::json::array()}};
    if (credentials_)
        mine["credentials"] = {
            {"player", credentials_->player}, {"secret", credentials_->secret}, {"name", credentials_->name}};
    for (const QueuedSubmission& q : queue_)
        mine["queue"].push_back({{"id", q.id}, {"body", q.body}, {"attempts", q.attempts}, {"nextTry", q.nextTry}});
    all["services"][address_] = std::move(mine);
    std::string why;
    // A failed write is only logged: the change stays in memory and goes out with the next Write.
    if (!Files::WriteAtomic(path_, all.dump(), &why, Files::Parent::Make))
        engine_.log.Error("Online: " + path_ + " cannot be written (" + why + ")");
}

void WebOnlineStore::Load(std::function<void(std::optional<OnlineCredentials>, std::vector<QueuedSubmission>)> done) {
    Read();
    // Copies are captured, so a change made before the post runs does not reach this callback.
    engine_.mainThread.Post([done = std::move(done), c = credentials_, q = queue_] {
        if (done) done(c, q);
    });
}

void WebOnlineStore::SaveCredentials(const OnlineCredentials& credentials) {
    Read();
    credentials_ = credentials;
    Write();
}

void WebOnlineStore::Queue(const std::string& body, std::function<void(long long id)> done) {
    Read();
    // The counter is saved with the queue, so removing a row does not free its id for another.
    const long long id = ++lastId_;
    queue_.push_back({id, body, 0});
    Write();
    engine_.mainThread.Post([done = std::move(done), id] {
        if (done) done(id);
    });
}

void WebOnlineStore::ForgetCredentials() {
    Read();
    if (!credentials_) return;
    credentials_.reset();
    Write();
}

void WebOnlineStore::Postpone(long long id, int attempts, long long nextTry) {
    Read();
    // An id no longer in the queue changes nothing and writes nothing.
    for (QueuedSubmission& q : queue_)
        if (q.id == id) {
            q.attempts = attempts;
            q.nextTry = nextTry;
            Write();
            return;
        }
}

void WebOnlineStore::Remove(long long id) {
    Read();
    auto before = queue_.size();
    std::erase_if(queue_, [id](const QueuedSubmission& q) { return q.id == id; });
    if (queue_.size() != before) Write();
}
