/*
 * Keeps score boards in one JSON file that is loaded anew on every call, so no board is held in
 * memory between calls. A report loads the file, changes one player's entry, adds to that player's
 * history if the score is a record, and writes the whole file back. Reading loads it the same way,
 * then ranks the players and cuts the list, writing nothing. Both go through the same tolerant
 * helpers, so a malformed part counts as absent instead of throwing.
 */
#include "platform/web/WebLeaderboard.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

// The file: {"boards": {ID: {"players": {NAME: {"best", "date", "reports"}},
//                            "records": {NAME: [[score, date], ...]}}}}.
namespace {
constexpr size_t kFileLimit = 4 * 1024 * 1024;

// The file's content, or an empty board when there is none or it is damaged (said once).
nlohmann::json Load(const std::string& path, Log& log) {
    Files::Reading file = Files::Read(path, kFileLimit);
    if (file.status == Files::Reading::Status::Missing) return {{"boards", nlohmann::json::object()}};
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // and so fails the check below.
    nlohmann::json all = file.ok() ? nlohmann::json::parse(file.text, nullptr, false) : nlohmann::json();
    if (!all.is_object() || !all.contains("boards") || !all["boards"].is_object()) {
        log.Error("Leaderboard: " + path + " is damaged (" + (file.ok() ? "not a board" : file.error) +
                  "); a new board is begun");
        return {{"boards", nlohmann::json::object()}};
    }
    return all;
}

// j[key] when j is an object that has it, else `otherwise`: a damaged part reads as empty.
nlohmann::json Field(const nlohmann::json& j, const std::string& key, nlohmann::json otherwise) {
    if (!j.is_object() || !j.contains(key)) return otherwise;
    const nlohmann::json& v = j[key];
    // Parsed non-negative integers are stored as unsigned but a literal 0 as signed: without the
    // second test a stored "reports" of 3 would read as 0.
    const bool same = v.type() == otherwise.type() || (v.is_number_integer() && otherwise.is_number_integer());
    return same ? v : otherwise;
}

std::optional<LeaderboardEntry> Entry(const std::string& player, const nlohmann::json& e) {
    if (!e.is_object() || !e.contains("best") || !e["best"].is_number_integer()) return std::nullopt;
    return LeaderboardEntry{player, e["best"].get<long long>(), Field(e, "date", "").get<std::string>(),
                            Field(e, "reports", 0).get<long long>()};
}
}  // namespace

WebLeaderboard::WebLeaderboard(std::string path, Log& log) : path_(std::move(path)), log_(log) {}

LeaderboardStore::Outcome WebLeaderboard::Report(const std::string& board, const std::string& player, long long score,
                                                 const std::string& date) {
    nlohmann::json all = Load(path_, log_);
    nlohmann::json& b = all["boards"][board];
    // A new board arrives here as null; anything else that is no object would throw when indexed
    // by a key.
    if (!b.is_object()) b = nlohmann::json::object();
    nlohmann::json& players = b["players"];
    if (!players.is_object()) players = nlohmann::json::object();
    std::optional<LeaderboardEntry> known = Entry(player, Field(players, player, nlohmann::json::object()));
    // Only a higher score is a record. With a best of 500, another 500 just raises the report
    // count and keeps the earlier date, which decides ties in the ranking.
    const bool record = !known || score > known->best;
    nlohmann::json& p = players[player];
    if (record)
        p = {{"best", score}, {"date", date}, {"reports", known ? known->reports + 1 : 1}};
    else
        p["reports"] = known->reports + 1;
    if (record) {
        if (!b["records"].is_object()) b["records"] = nlohmann::json::object();
        nlohmann::json& records = b["records"][player];
        if (!records.is_array()) records = nlohmann::json::array();
        records.push_back({score, date});
        // The oldest record is at the front, so it goes first.
        if (records.size() > kRecordsKept) records.erase(records.begin());
    }
    std::string why;
    if (!Files::WriteAtomic(path_, all.dump(), &why, Files::Parent::Make)) {
        log_.Error("Leaderboard: cannot write a report (" + why + ")");
        return Outcome::Failed;
    }
    return Outcome::Kept;
}

std::optional<Standings> WebLeaderboard::Read(const std::string& board, const std::string& player, size_t shown,
                                              size_t records) {
    nlohmann::json all = Load(path_, log_);
    Standings s;
    s.localPlayer = player;
    const nlohmann::json b = Field(all["boards"], board, nlohmann::json::object());
    const nlohmann::json players = Field(b, "players", nlohmann::json::object());
    for (auto& [name, e] : players.items())
        if (std::optional<LeaderboardEntry> entry = Entry(name, e)) {
            // Taken before the cut below, so the local player's entry is there even when ranked
            // beyond `shown`.
            if (name == player) s.local = entry;
            s.players.push_back(*entry);
        }
    // Equal bests: the one reached first ranks first.
    std::sort(s.players.begin(), s.players.end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
        if (a.best != b.best) return a.best > b.best;
        // Dates compare as text, so their format must sort in time order, as year-month-day does.
        if (a.date != b.date) return a.date < b.date;
        return a.player < b.player;
    });
    if (s.players.size() > shown) s.players.resize(shown);
    const nlohmann::json mine = Field(Field(b, "records", nlohmann::json::object()), player, nlohmann::json::array());
    {
        // The newest `records` entries, oldest first: of 12 with 5 asked for, indices 7 to 11.
        // Malformed ones are skipped but still counted.
        size_t from = mine.size() > records ? mine.size() - records : 0;
        for (size_t i = from; i < mine.size(); ++i)
            if (mine[i].is_array() && mine[i].size() == 2 && mine[i][0].is_number_integer() && mine[i][1].is_string())
                s.history.push_back({mine[i][0].get<long long>(), mine[i][1].get<std::string>()});
    }
    return s;
}
