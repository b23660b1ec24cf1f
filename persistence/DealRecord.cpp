/*
 * Turns a DealRecord into compact JSON and back. Reading is strict: the checks run from the whole
 * text down to single numbers, and the first that fails puts its reason in `error` and gives no
 * record, so a caller never sees a half-read one. Extra keys are ignored.
 */
#include "persistence/DealRecord.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

std::string DealRecord::ToText() const {
    Json root = Json::object();
    root["seed"] = seed;
    root["moves"] = moves;
    if (!game.empty()) root["game"] = game;
    return root.dump();
}

std::optional<DealRecord> DealRecord::FromText(const std::string& text, std::string& error) {
    auto fail = [&error](const char* reason) -> std::optional<DealRecord> {
        error = reason;
        return std::nullopt;
    };
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail("not a JSON object");
    const auto seed = root.find("seed");
    // A negative or fractional seed fails here, so the conversion to uint64_t below loses nothing.
    if (seed == root.end() || !seed->is_number_unsigned()) return fail("no seed");
    const auto moves = root.find("moves");
    if (moves == root.end() || !moves->is_array()) return fail("no moves");
    if (moves->size() > kMoveLimit) return fail("too many moves");
    DealRecord record;
    record.seed = seed->get<uint64_t>();
    if (const auto game = root.find("game"); game != root.end()) {
        if (!game->is_string()) return fail("a game token that is not text");
        record.game = game->get<std::string>();
    }
    for (const Json& m : *moves) {
        if (!m.is_array() || m.size() != 3) return fail("a move is not [slot, row, column]");
        Move move{};
        for (size_t i = 0; i < 3; ++i) {
            if (!m[i].is_number_integer()) return fail("a move is not [slot, row, column]");
            const auto v = m[i].get<long long>();
            // The range is tested while the value is still a long long: narrowed to int first,
            // 4294967296 would typically become 0 and pass.
            if (v < 0 || v > 7) return fail("a move is outside the board or the queue");
            move[i] = int(v);
        }
        record.moves.push_back(move);
    }
    return record;
}
