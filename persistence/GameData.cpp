/*
 * Writes a saved game as compact JSON and reads it back with every value checked. ToText copies
 * the fields as they are and tests nothing; the rules stand in FromText, which goes through the
 * cells, the pieces and then the score. Each Reader wraps one JSON object and shares a single
 * `why` string with FromText, so whichever check fails first leaves its message there, and `fail`
 * hands it to the caller as `error`. On success `error` is left untouched.
 */
#include "persistence/GameData.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/BlockData.h"

using Json = nlohmann::ordered_json;

// The JSON type is an ordered one, so keys come out in the order they are inserted here; moving a
// line changes the bytes of the file.
std::string GameData::ToText() const {
    Json cells = Json::array();
    for (const BlockSaveData& c : blockData) {
        Json e = Json::object();
        e["blockStatus"] = c.blockStatus;
        e["materialID"] = c.materialID;
        cells.push_back(std::move(e));
    }
    Json pieces = Json::array();
    for (const QBlockData& q : qBlockData) {
        Json e = Json::object();
        e["blockType"] = q.blockType;
        e["blockIndex"] = q.blockIndex;
        e["blockArray"] = q.blockArray;
        e["materialId"] = q.materialId;
        e["sizeX"] = q.sizeX;
        e["sizeY"] = q.sizeY;
        pieces.push_back(std::move(e));
    }
    Json root = Json::object();
    root["blockData"] = std::move(cells);
    root["qBlockData"] = std::move(pieces);
    root["score"] = score;
    return root.dump();
}

namespace {

// Reads the fields of one JSON object; the first problem found is kept in `why`.
class Reader {
public:
    // Keeps references to `object` and `why`, so both must outlive the reader. `where` is the path
    // put before a key in messages and is empty for the root.
    Reader(const Json& object, std::string where, std::string& why)
        : object_(object), where_(std::move(where)), why_(why) {}

    bool Int(const char* key, int& out) {
        const Json* v = Field(key);
        if (!v) return false;
        if (!AsInt(*v, out)) return Fail(Where(key) + " is not an integer");
        return true;
    }
    // `out` is assigned before the range is tested, so after a false return it may hold the value
    // that was refused.
    bool IntIn(const char* key, int& out, long long lo, long long hi) {
        if (!Int(key, out)) return false;
        if (out < lo || out > hi)
            return Fail(Where(key) + " is " + std::to_string(out) + ", outside " + std::to_string(lo) + " to " +
                        std::to_string(hi));
        return true;
    }
    const Json* Array(const char* key) {
        const Json* v = Field(key);
        if (!v) return nullptr;
        if (!v->is_array()) {
            Fail(Where(key) + " is not an array");
            return nullptr;
        }
        return v;
    }
    // With where_ "blockData[3]" and key "materialID" this gives "blockData[3].materialID"; at the
    // root it is the bare key.
    std::string Where(const char* key) const { return where_.empty() ? key : where_ + "." + key; }
    // Returns false so that a check can record its message and leave in one statement.
    bool Fail(const std::string& text) {
        why_ = text;
        return false;
    }

    // The parser keeps non-negative integers as unsigned and negative ones as signed, and
    // is_number_integer() is true of both. The unsigned case therefore comes first: read as
    // int64_t, a number above its range would turn negative and could slip past the test below. A
    // number written as 1.0 is a float and is refused; `out` changes only on success.
    static bool AsInt(const Json& v, int& out) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > uint64_t(INT_MAX)) return false;
            out = int(u);
            return true;
        }
        if (v.is_number_integer()) {
            auto s = v.get<int64_t>();
            if (s < INT_MIN || s > INT_MAX) return false;
            out = int(s);
            return true;
        }
        return false;
    }

private:
    // A missing key is reported here, so callers that get null return without a message of their
    // own.
    const Json* Field(const char* key) {
        auto it = object_.find(key);
        if (it == object_.end()) {
            Fail(Where(key) + " is missing");
            return nullptr;
        }
        return &*it;
    }

    const Json& object_;
    std::string where_;
    std::string& why_;
};

std::string Index(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

}  // namespace

std::optional<GameData> GameData::FromText(const std::string& text, size_t materialCount, std::string& error) {
    std::string why;
    auto fail = [&]() -> std::optional<GameData> {
        error = why;
        return std::nullopt;
    };
    Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        why = "not JSON";
        return fail();
    }
    if (!root.is_object()) {
        why = "not a JSON object";
        return fail();
    }
    // With an empty material table this is -1, so no material number is in range and every record
    // is refused. The subtraction is done as a signed number because size_t would wrap round to a
    // huge limit.
    const long long lastMaterial = (long long)materialCount - 1;
    GameData data;
    Reader top(root, "", why);

    const Json* cells = top.Array("blockData");
    if (!cells) return fail();
    // SaveData::Load indexes this array as 8 * column + row without a bounds check of its own, so
    // a shorter one must not get through. Entry 10, for example, is column 1, row 2.
    if (cells->size() != 64) {
        why = "blockData has " + std::to_string(cells->size()) + " cells, not 64";
        return fail();
    }
    for (size_t i = 0; i < cells->size(); ++i) {
        const Json& e = (*cells)[i];
        if (!e.is_object()) {
            why = Index("blockData", i) + " is not an object";
            return fail();
        }
        Reader r(e, Index("blockData", i), why);
        BlockSaveData cell;
        // Only the game's own values: a free or a filled cell, a material of the table.
        if (!r.IntIn("blockStatus", cell.blockStatus, 0, 1) || !r.IntIn("materialID", cell.materialID, 0, lastMaterial))
            return fail();
        data.blockData.push_back(cell);
    }

    const Json* pieces = top.Array("qBlockData");
    if (!pieces) return fail();
    for (size_t i = 0; i < pieces->size(); ++i) {
        const Json& e = (*pieces)[i];
        const std::string where = Index("qBlockData", i);
        if (!e.is_object()) {
            why = where + " is not an object";
            return fail();
        }
        Reader r(e, where, why);
        QBlockData q;
        if (!r.Int("blockType", q.blockType) || !r.Int("blockIndex", q.blockIndex)) return fail();
        const Json* cellsOfPiece = r.Array("blockArray");
        if (!cellsOfPiece) return fail();
        for (size_t k = 0; k < cellsOfPiece->size(); ++k) {
            int v = 0;
            if (!Reader::AsInt((*cellsOfPiece)[k], v)) {
                why = where + ".blockArray[" + std::to_string(k) + "] is not an integer";
                return fail();
            }
            q.blockArray.push_back(v);
        }
        if (!r.IntIn("materialId", q.materialId, 0, lastMaterial) || !r.Int("sizeX", q.sizeX) ||
            !r.Int("sizeY", q.sizeY))
            return fail();
        // A piece is rebuilt from the catalogue, so it must be one the catalogue has, with its size.
        const BlockMatrix* shape =
            q.blockType >= 0 && q.blockType <= 9 ? BlockData::GetBlock(BlockType(q.blockType), q.blockIndex) : nullptr;
        // `shape` is null for a blockType outside 0 to 9, which is tested before the cast to the
        // enum, or when GetBlock has nothing for the index.
        if (!shape) {
            why = where + " is blockType " + std::to_string(q.blockType) + ", blockIndex " +
                  std::to_string(q.blockIndex) + ": no such piece";
            return fail();
        }
        // This comparison must come before the entry count below: as size_t, sizes of -2 and -3
        // would multiply to 6, and an array of six entries would pass.
        if (q.sizeX != SizeX(*shape) || q.sizeY != SizeY(*shape)) {
            why = where + " is " + std::to_string(q.sizeX) + " x " + std::to_string(q.sizeY) + ", but that piece is " +
                  std::to_string(SizeX(*shape)) + " x " + std::to_string(SizeY(*shape));
            return fail();
        }
        // GameText writes the matrix one first index after another, so entry (i, j) stands at i *
        // sizeY + j; a 2 x 3 piece needs exactly 6 entries.
        if (q.blockArray.size() != size_t(q.sizeX) * size_t(q.sizeY)) {
            why = where + ".blockArray has " + std::to_string(q.blockArray.size()) + " entries, not sizeX x sizeY";
            return fail();
        }
        data.qBlockData.push_back(std::move(q));
    }

    // The game never has a score below zero.
    if (!top.IntIn("score", data.score, 0, INT_MAX)) return fail();
    return data;
}
