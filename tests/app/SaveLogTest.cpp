/*
 * Checks the text log that LoggedStore keeps in front of another store. A series of writes and
 * deletions goes through the wrapper, and the log is then compared line by line with the full
 * state after each step. Reopening the same file and opening an impossible path cover the rest.
 */
#include "app/SaveLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Each write notes the whole state it makes, before the store below takes it; a run that opens
// the log again appends, starting from the state the store holds.
TEST(SaveLog, NotesEveryStateTheSaveIsAboutToHoldInOrder) {
    const fs::path log =
        fs::path(::testing::TempDir()) / ("save-log-" + std::to_string(getpid()) + ".log");
    // Opening appends, so a log left over from an earlier run would add lines to the ones compared
    // below.
    fs::remove(log);
    auto inner = std::make_unique<engine::MemoryStore>();
    inner->SetInt("game_level", 2);
    // Ownership of the inner store moves into the wrapper, so this pointer is valid only inside
    // the block below.
    engine::MemoryStore* below = inner.get();
    std::string error;
    {
        auto store = fanus::app::LoggedStore::Open(std::move(inner), log.string(), error);
        ASSERT_TRUE(store) << error;
        store->SetInt("main_money", 40);
        const engine::StoreEntry batch[] = {{"main_money", 12}, {"door_1", 0}};
        EXPECT_TRUE(store->SetBatch(batch));
        store->SetString("name", "a \"b\"\n");
        store->SetFloat("volume", 0.5f);
        store->DeleteKey("door_1");
        EXPECT_EQ(below->GetInt("main_money"), 12);
        store->DeleteAll();
        EXPECT_FALSE(below->HasKey("game_level"));
    }
    // Seven lines: the state at opening, then one for each of the six changes, the batch counting
    // as one. Keys come sorted, a newline in a value is escaped so a state stays on one line, and
    // the emptied store gives an empty line.
    EXPECT_EQ(Lines(log),
              (std::vector<std::string>{
                  R"("game_level"=2)",
                  R"("game_level"=2 "main_money"=40)",
                  R"("door_1"=0 "game_level"=2 "main_money"=12)",
                  R"("door_1"=0 "game_level"=2 "main_money"=12 "name"="a \"b\"\x0a")",
                  R"("door_1"=0 "game_level"=2 "main_money"=12 "name"="a \"b\"\x0a" )"
                  R"("volume"=0.5f)",
                  R"("game_level"=2 "main_money"=12 "name"="a \"b\"\x0a" "volume"=0.5f)",
                  "",
              }));

    auto again =
        fanus::app::LoggedStore::Open(std::make_unique<engine::MemoryStore>(), log.string(), error);
    ASSERT_TRUE(again);
    // The new store is empty, so opening adds one empty line to the seven.
    EXPECT_EQ(Lines(log).size(), 8u);
    // The log is a regular file, so a path beneath it cannot be opened.
    EXPECT_FALSE(fanus::app::LoggedStore::Open(std::make_unique<engine::MemoryStore>(),
                                               (log / "none").string(), error));
    EXPECT_EQ(error, "cannot open the save log " + (log / "none").string() + ": Not a directory");
    fs::remove(log);
}

}  // namespace
