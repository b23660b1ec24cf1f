// The saved game's file: its exact bytes, a game's way through it and back, and damaged files.
#include <climits>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "tests/persistence/SaveTest.h"

using Json = nlohmann::ordered_json;

// Pins the file down to key order, spacing and the closing line feed. Cells are written column by
// column, so cell (r, c) is entry 8 * c + r: (1, 0) is entry 1, (0, 1) is entry 8 and (7, 7) is
// entry 63.
TEST_F(SaveTest, FileHoldsTheGameByteForByte) {
    Boot();
    StartGame();
    auto& table = save().blockMaterial;
    ASSERT_GE(table.size(), 6u);  // every theme's cubes; the first six are the first theme's

    // Cells (0, 0), (1, 0) and (2, 0) down the first column, (0, 1) beside it; (2, 0) in a colour
    // the table lacks; the free cell (7, 7) with a hidden cube of the last colour.
    for (auto [r, c] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}}) gp().gamePlayBoard[r][c] = 1;
    SetCubeMaterial(0, 0, table[2]);
    SetCubeMaterial(1, 0, table[2]);
    // No table entry matches, so the file must give 0, the same number as a match with the first
    // entry.
    SetCubeMaterial(2, 0, MakeMaterial("Odd", {0.01f, 0.02f, 0.03f, 1}));
    SetCubeMaterial(0, 1, table[4]);
    SetCubeMaterial(7, 7, table[5]);

    // The queue: a T of variant 1 and a J of variant 1, in known colours.
    gp().ResetQBlock();
    SceneObject* t = gp().CreateBlockQ(int(BlockType::T), 1);
    SceneObject* j = gp().CreateBlockQ(int(BlockType::J), 1);
    // Only the first cube of each piece is recoloured, yet the file must give materialId 3 and 5:
    // a piece's one colour number is taken from child 0.
    t->GetChild(0)->GetComponent<MeshRenderer>()->material = table[3];
    j->GetChild(0)->GetComponent<MeshRenderer>()->material = table[5];
    ui().Score(42);

    engine().log.Clear();
    save().Save();

    const std::string free = R"({"blockStatus":0,"materialID":0})";
    // Each record added here starts with a comma, so it can only follow another one. The counts
    // make up the 64 cells: 3 + 5 in column 0, 1 + 7 in column 1, 47 down to (6, 7), then (7, 7).
    auto frees = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "," + free;
        return s;
    };
    const std::string expected =
        std::string(R"({"blockData":[)") +
        // column 0, rows 0 to 7
        R"({"blockStatus":1,"materialID":2},{"blockStatus":1,"materialID":2},{"blockStatus":1,"materialID":0})" +
        frees(5) +
        // column 1
        R"(,{"blockStatus":1,"materialID":4})" + frees(7) +
        // columns 2 to 6, and column 7 down to row 6
        frees(5 * 8 + 7) +
        // (7, 7)
        R"(,{"blockStatus":0,"materialID":5}],)"
        R"("qBlockData":[)"
        R"({"blockType":8,"blockIndex":1,"blockArray":[1,1,1,0,1,0],"materialId":3,"sizeX":2,"sizeY":3},)"
        R"({"blockType":9,"blockIndex":1,"blockArray":[0,1,1,1],"materialId":5,"sizeX":2,"sizeY":2}],)"
        R"("score":42})"
        "\n";
    // FileText() is an optional, so a file that was never written compares unequal here instead of
    // crashing the test.
    EXPECT_EQ(FileText(), expected);
    for (auto& e : std::filesystem::directory_iterator(dir.path))  // no temporary file left behind
        EXPECT_EQ(e.path().filename().string().find("GameData.txt."), std::string::npos) << e.path();

    // "DeletData" still comes before the write, the full path after it.
    int deleted = LineIndex("DeletData");
    int path = LineIndex(dir.path + "/GameData.txt");
    EXPECT_GE(deleted, 0);
    EXPECT_GT(path, deleted);
    EXPECT_TRUE(Errors().empty());
}

// The lookup logs one line per entry compared and stops at the first match. The line count
// therefore tells apart the two ways to get 0: a match with Red logs one line, no match at all
// logs four.
TEST_F(SaveTest, MaterialNumbersAreMatchedByColour) {
    Boot();
    auto red = MakeMaterial("Red", {1, 0, 0, 1});
    auto green = MakeMaterial("Green", {0, 0.5f, 0, 1});
    auto green2 = MakeMaterial("Green2", {0, 0.5f, 0, 1});
    save().blockMaterial = {red, green, green2, MakeMaterial("Blue", {0, 0, 1, 1})};

    // Alpha counts as part of the colour: 1e-4 off there misses both greens, while 1e-6 off in the
    // green channel still matches.
    struct Case {
        const char* name;
        Color color;
        int expected;
        int linesLogged;  // one per table entry compared
    } cases[] = {
        {"two entries of the colour: the first", {0, 0.5f, 0, 1}, 1, 2},
        {"a difference far below the threshold", {0, 0.5f + 1e-6f, 0, 1}, 1, 2},
        {"a difference of 1e-4 is another colour", {0, 0.5f, 0, 1 - 1e-4f}, 0, 4},
        {"no match gives the first entry", {0.3f, 0.3f, 0.3f, 1}, 0, 4},
        {"the first entry", {1, 0, 0, 1}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().log.Clear();
        auto probe = MakeMaterial("Probe", c.color);
        EXPECT_EQ(save().GetMaterialID(probe), c.expected);
        // Ends the test on a mismatch, because the loop below indexes the entries by this count.
        ASSERT_EQ(int(engine().log.entries().size()), c.linesLogged);
        const char* names[] = {"Red", "Green", "Green2", "Blue"};
        for (int i = 0; i < c.linesLogged; ++i)
            EXPECT_EQ(engine().log.entries()[size_t(i)].text,
                      "MyMaterialName:Probe blockMaterial[" + std::to_string(i) + "].name " + names[i]);
    }
    // GetMaterial() takes a plain table index, so 2 gives Green2 itself although a search by its
    // colour gives 1. With four entries, 4 is the first index past the end.
    EXPECT_EQ(save().GetMaterial(2), green2);
    EXPECT_EQ(save().GetMaterial(4), nullptr);
    EXPECT_EQ(save().GetMaterial(-1), nullptr);
}

TEST_F(SaveTest, GameComesBackInTheNextRun) {
    Boot({{"Tutorial", 1}}, 11);
    StartGame();
    Seconds(0.6f);  // the queue has grown in
    ASSERT_EQ(gp().blockQList.size(), 3u);
    // Place the middle piece, so that pieces "0" and "2" are left.
    SceneObject* middle = gp().blockQList[1];
    // Read before the drop, after which the piece is no longer in the queue.
    const size_t cubes = middle->childCount();
    DropPiece(middle, 2, 3);
    Seconds(0.2f);
    ASSERT_EQ(gp().blockQList.size(), 2u) << "the drag did not place the piece";

    Grid8<int> board = gp().gamePlayBoard;
    int filled = 0;
    std::vector<std::pair<std::pair<int, int>, std::string>> colours;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (board[r][c] == 1) {
                ++filled;
                colours.push_back({{r, c}, CubeMaterialName(r, c)});
            }
    // One filled cell per cube shows that nothing else stood on the board and no line was cleared,
    // so the score below is one point a cube.
    ASSERT_EQ(size_t(filled), cubes);
    std::vector<std::pair<BlockType, int>> queue;
    for (SceneObject* p : gp().blockQList) {
        auto* s = p->GetComponent<BlockSeter>();
        queue.push_back({s->blockType, s->blockIndex});
    }
    const int score = ui().Score();
    ASSERT_EQ(score, int(cubes));

    Pause(true);  // the app goes to the background, and is then closed

    // The first run had 11 here, so an equal board and queue must come from the file and not from
    // two runs set up alike.
    Boot({{"Tutorial", 1}}, 99);
    engine().log.Clear();
    StartGame();
    int loaded = LineIndex("Data is loaded");
    ASSERT_GE(loaded, 0);
    // The line for a successful load has error level, so Errors() counts it as well.
    EXPECT_EQ(engine().log.entries()[size_t(loaded)].level, Log::Level::Error);
    EXPECT_EQ(gp().gamePlayBoard, board);
    EXPECT_EQ(gp().gamePlayBoard2, board);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(gp().CubeOf(r, c)->activeSelf(), board[r][c] == 1) << r << "," << c;
    for (auto& [cell, name] : colours) EXPECT_EQ(CubeMaterialName(cell.first, cell.second), name);
    EXPECT_EQ(ui().Score(), score);

    ASSERT_EQ(gp().blockQList.size(), 2u);
    // The gap left by the placed piece is not kept: the old pieces "0" and "2" come back as "0"
    // and "1", at x -4.0 and 0.25.
    const float slots[] = {-4.0f, 0.25f};
    for (size_t i = 0; i < 2; ++i) {
        SceneObject* p = gp().blockQList[i];
        auto* s = p->GetComponent<BlockSeter>();
        EXPECT_EQ(p->name, std::to_string(i));
        EXPECT_FLOAT_EQ(p->localPosition.x, slots[i]);
        EXPECT_EQ(s->blockType, queue[i].first);
        EXPECT_EQ(s->blockIndex, queue[i].second);
    }
    // A field of the game, not the method of the same name on save(). It must be false once the
    // start has used the loaded game.
    EXPECT_FALSE(gp().IsDataAvialbel);
}

// A fourth piece does not make the file damaged. The record is accepted, and the queue takes the
// first three pieces in file order, which leaves out the one of blockType 3.
TEST_F(SaveTest, OnlyThreeOfMoreSavedPiecesComeBack) {
    Boot();
    std::string cells;
    for (int i = 0; i < 64; ++i) cells += std::string(i ? "," : "") + R"({"blockStatus":0,"materialID":0})";
    WriteFile(R"({"blockData":[)" + cells +
              R"(],"qBlockData":[)"
              R"({"blockType":0,"blockIndex":0,"blockArray":[1],"materialId":0,"sizeX":1,"sizeY":1},)"
              R"({"blockType":5,"blockIndex":0,"blockArray":[1,1,1,1],"materialId":0,"sizeX":2,"sizeY":2},)"
              R"({"blockType":9,"blockIndex":0,"blockArray":[1,1,1,0],"materialId":0,"sizeX":2,"sizeY":2},)"
              R"({"blockType":3,"blockIndex":0,"blockArray":[1,1,1,1],"materialId":0,"sizeX":1,"sizeY":4})"
              R"(],"score":0})"
              "\n");
    // Nothing has called Load() since the file was written, so this answer comes from the file
    // itself.
    ASSERT_TRUE(save().IsDataAvialbel());

    StartGame();
    ASSERT_EQ(gp().blockQList.size(), 3u);
    const BlockType expected[] = {BlockType::B1, BlockType::O, BlockType::J};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(gp().blockQList[i]->GetComponent<BlockSeter>()->blockType, expected[i]);
}

namespace {
// A record the game could have written: cell (0, 0) filled in colour 1, two pieces, score 7.
Json ValidRecord() {
    // Keys are added in the order the game writes them and ordered_json keeps that order, so
    // dump() gives a real save's text without its line feed.
    Json cells = Json::array();
    for (int i = 0; i < 64; ++i) cells.push_back({{"blockStatus", i == 0 ? 1 : 0}, {"materialID", i == 0 ? 1 : 0}});
    // blockArray needs sizeX * sizeY entries, here 2 * 3 = 6. The damage cases address the pieces
    // by position: t is 0 and bar is 1.
    Json t = {{"blockType", 8},  {"blockIndex", 1}, {"blockArray", {1, 1, 1, 0, 1, 0}},
              {"materialId", 3}, {"sizeX", 2},      {"sizeY", 3}};
    Json bar = {{"blockType", 1},  {"blockIndex", 0}, {"blockArray", {1, 1}},
                {"materialId", 0}, {"sizeX", 1},      {"sizeY", 2}};
    return {{"blockData", cells}, {"qBlockData", {t, bar}}, {"score", 7}};
}
}  // namespace

// A damaged file is refused as a whole: Load() must leave both boards and the score as they were,
// even when the bad value comes after many good ones.
TEST_F(SaveTest, DamagedFileCountsAsNoSavedGame) {
    Boot();
    StartGame();
    const std::string valid = ValidRecord().dump() + "\n";
    // Also the first material number past the table, since the valid ones run from 0 to tableSize
    // - 1.
    const int tableSize = int(save().blockMaterial.size());

    using Edit = std::function<void(Json&)>;
    struct Case {
        const char* name;
        std::string text;
    };
    // Each call starts from a fresh record, so no case carries another's damage.
    auto edited = [](const Edit& edit) {
        Json j = ValidRecord();
        edit(j);
        return j.dump() + "\n";
    };
    // Apart from the raw texts, each case spoils one aspect of the valid record. The score
    // 4294967296 is 2^32, which cut to 32 bits would be 0, so the range has to be checked before
    // the value is narrowed.
    const Case cases[] = {
        {"malformed JSON", R"({"blockData":[{"blockStatus":1,)"},
        {"a line feed only", "\n"},
        {"text after the record", valid + "x"},
        {"an array, not an object", "[]\n"},
        {"blockData missing", edited([](Json& j) { j.erase("blockData"); })},
        {"qBlockData missing", edited([](Json& j) { j.erase("qBlockData"); })},
        {"score missing", edited([](Json& j) { j.erase("score"); })},
        {"score a string", edited([](Json& j) { j["score"] = "7"; })},
        {"score a fraction", edited([](Json& j) { j["score"] = 7.5; })},
        {"score beyond an int", edited([](Json& j) { j["score"] = 4294967296LL; })},
        {"score below zero", edited([](Json& j) { j["score"] = -1; })},
        {"score the lowest int", edited([](Json& j) { j["score"] = INT_MIN; })},
        {"63 cells", edited([](Json& j) { j["blockData"].erase(63); })},
        {"65 cells", edited([](Json& j) {
             j["blockData"].push_back({{"blockStatus", 0}, {"materialID", 0}});
         })},
        {"a cell not an object", edited([](Json& j) { j["blockData"][5] = 1; })},
        {"blockStatus 2", edited([](Json& j) { j["blockData"][9]["blockStatus"] = 2; })},
        {"blockStatus -1", edited([](Json& j) { j["blockData"][9]["blockStatus"] = -1; })},
        {"materialID missing", edited([](Json& j) { j["blockData"][0].erase("materialID"); })},
        {"materialID past the table", edited([&](Json& j) { j["blockData"][0]["materialID"] = tableSize; })},
        {"materialID negative", edited([](Json& j) { j["blockData"][3]["materialID"] = -1; })},
        {"qBlockData not an array", edited([](Json& j) { j["qBlockData"] = Json::object(); })},
        {"piece blockType missing", edited([](Json& j) { j["qBlockData"][0].erase("blockType"); })},
        {"piece blockArray shorter than its size", edited([](Json& j) { j["qBlockData"][0]["blockArray"].erase(5); })},
        {"piece blockArray entry a string", edited([](Json& j) { j["qBlockData"][1]["blockArray"][0] = "1"; })},
        {"piece sizes not those of its shape", edited([](Json& j) {
             // Swapping the sizes keeps 3 * 2 = 6 entries, so the length of blockArray still fits
             // and only a comparison with the T's own shape can refuse it.
             j["qBlockData"][0]["sizeX"] = 3;
             j["qBlockData"][0]["sizeY"] = 2;
         })},
        {"piece family unknown", edited([](Json& j) { j["qBlockData"][1]["blockType"] = 10; })},
        {"piece variant unknown", edited([](Json& j) { j["qBlockData"][1]["blockIndex"] = 4; })},
        {"piece materialId past the table", edited([&](Json& j) { j["qBlockData"][1]["materialId"] = tableSize; })},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        // A good game loads first, so that there is something a bad file could disturb.
        WriteFile(valid);
        // Load() alone fills the boards and the score; no new StartGame() is needed.
        save().Load();
        ASSERT_TRUE(save().gameDataRe.has_value());
        ASSERT_TRUE(save().IsDataAvialbel());
        ASSERT_EQ(gp().gamePlayBoard[0][0], 1);
        const Grid8<int> board = gp().gamePlayBoard, board2 = gp().gamePlayBoard2;
        const int score = ui().Score();

        WriteFile(c.text);
        engine().log.Clear();
        save().Load();
        EXPECT_FALSE(save().IsDataAvialbel());
        // The record of the good game must go too, or a later start could bring back a game the
        // file no longer holds.
        EXPECT_FALSE(save().gameDataRe.has_value());
        EXPECT_EQ(gp().gamePlayBoard, board);
        EXPECT_EQ(gp().gamePlayBoard2, board2);
        EXPECT_EQ(ui().Score(), score);
        // The log has been open since before Load(), so the IsDataAvialbel() call above must not
        // add a second line for the same file.
        auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("GameData.txt"), std::string::npos) << errors[0];
    }

    // A game started over a damaged file is a fresh one, with the one line.
    WriteFile(edited([](Json& j) { j["blockData"][9]["blockStatus"] = 2; }));
    // The loop leaves the good game's cube at (0, 0) on the board, which could otherwise be
    // mistaken for a cell taken from the damaged file.
    gp().ResetBoard();
    engine().log.Clear();
    StartGame();
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(gp().gamePlayBoard, Grid8<int>{});
    EXPECT_EQ(gp().blockQList.size(), 3u);
}

TEST_F(SaveTest, EmptyOrMissingFileIsNoSavedGame) {
    Boot();
    StartGame();
    ui().Score(4);
    // The missing file has to come first, because the second pass creates it.
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "empty file" : "no file");
        if (exists) WriteFile("");
        engine().log.Clear();
        save().Load();
        EXPECT_FALSE(save().IsDataAvialbel());
        EXPECT_FALSE(save().gameDataRe.has_value());
        EXPECT_EQ(ui().Score(), 4);
        // Unlike damage, neither state is an error: DeleteData() itself leaves an empty file.
        EXPECT_TRUE(Errors().empty());
    }
}

// A score near the largest one there is stops there: it never wraps round to a negative one,
// in the game or in the saved file. The largest score itself loads as a saved game.
TEST_F(SaveTest, AScoreStopsAtTheLargestOne) {
    // In the cases without a cleared row the single cube earns one point: INT_MAX - 1 reaches the
    // limit exactly, and INT_MAX has no room left. From INT_MAX - 5 the drop and the cleared row
    // together must earn at least 5, and anything beyond is cut off.
    struct Case {
        int saved;
        bool clearsARow;
    } cases[] = {{INT_MAX, false}, {INT_MAX - 1, false}, {INT_MAX - 5, true}, {INT_MAX, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("saved score " + std::to_string(c.saved) + (c.clearsARow ? ", with a row cleared" : ""));
        Boot({{"Tutorial", 1}}, 4);
        Json record = ValidRecord();
        // Frees the cell that ValidRecord() fills. Row 7 lies at entries 8 * col + 7, so the loop
        // below fills 15, 23 and so on up to 63.
        record["blockData"][0] = {{"blockStatus", 0}, {"materialID", 0}};
        // Row 7 full but for column 0, where the one-cube piece goes.
        if (c.clearsARow)
            for (int col = 1; col < 8; ++col)
                record["blockData"][size_t(8 * col + 7)] = {{"blockStatus", 1}, {"materialID", 0}};
        // Two pieces, so that one is left after the drop and the queue's size shows whether the
        // first was placed.
        record["qBlockData"] = Json::array(
            {{{"blockType", 0}, {"blockIndex", 0}, {"blockArray", {1}}, {"materialId", 0}, {"sizeX", 1}, {"sizeY", 1}},
             {{"blockType", 0},
              {"blockIndex", 0},
              {"blockArray", {1}},
              {"materialId", 0},
              {"sizeX", 1},
              {"sizeY", 1}}});
        record["score"] = c.saved;
        WriteFile(record.dump() + "\n");
        StartGame();
        Seconds(0.6f);
        ASSERT_EQ(ui().Score(), c.saved);
        ASSERT_EQ(gp().blockQList.size(), 2u);
        DropPiece(gp().blockQList[0], 7, 0);
        Seconds(0.2f);
        ASSERT_EQ(gp().blockQList.size(), 1u) << "the drag did not place the piece";
        EXPECT_EQ(gp().gamePlayBoard[7][0], c.clearsARow ? 0 : 1) << "the row was cleared, or the cube stands";
        // The same result is expected in all the cases, and the best score and the shown text must
        // stop at the same value.
        EXPECT_EQ(ui().Score(), INT_MAX);
        EXPECT_EQ(ui().HighScore(), INT_MAX);
        EXPECT_EQ(ui().gamePlayScoreText->text, std::to_string(INT_MAX));
        // Pausing writes the file, where the score is the last key, so checking the end of the
        // text is enough.
        Pause(true);
        EXPECT_TRUE(FileText()->ends_with(",\"score\":" + std::to_string(INT_MAX) + "}\n")) << *FileText();
    }
}
