#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/storage/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

struct StoreTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("fanus-store-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(StoreTest, TypedValuesPersistAcrossReopen) {
    auto path = dir / "save.db";
    {
        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        s->SetInt("game_level", 7);
        s->SetFloat("volume", 0.25f);
        s->SetString("name", "fanus");
        s->SetInt("gone", 1);
        s->DeleteKey("gone");
    }
    auto s = engine::SqliteStore::Open(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetInt("game_level"), 7);
    EXPECT_FLOAT_EQ(s->GetFloat("volume"), 0.25f);
    EXPECT_EQ(s->GetString("name"), "fanus");
    EXPECT_FALSE(s->HasKey("gone"));
    EXPECT_EQ(s->GetInt("missing", -3), -3);
    // Another type than the one written gives the default.
    EXPECT_EQ(s->GetInt("name", 9), 9);
    EXPECT_EQ(s->GetString("game_level", "d"), "d");
    EXPECT_FLOAT_EQ(s->GetFloat("game_level", 1.5f), 1.5f);
    s->DeleteAll();
    EXPECT_FALSE(s->HasKey("game_level"));
}

TEST_F(StoreTest, MemoryStoreFollowsTheSameRules) {
    engine::MemoryStore s;
    s.SetInt("a", 1);
    EXPECT_EQ(s.GetFloat("a", 2.0f), 2.0f);
    EXPECT_EQ(s.GetInt("a"), 1);
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("a"));
}

TEST_F(StoreTest, CorruptFileIsMovedAsideAndAFreshStoreUsed) {
    auto path = dir / "save.db";
    {
        std::ofstream f(path, std::ios::binary);
        f << std::string(4096, 'x');
    }
    auto s = engine::SqliteStore::Open(path);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->HasKey("game_level"));
    s->SetInt("game_level", 2);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("save.db.corrupt-", 0) == 0) {
            ++aside;
            EXPECT_EQ(fs::file_size(e.path()), 4096u);  // kept intact, not deleted
        }
    }
    EXPECT_EQ(aside, 1);
    ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_NE(log.entries()[0].text.find("is not a valid store"), std::string::npos);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A database of another shape is refused without being touched, and two refusals in the same
// second keep both files.
TEST_F(StoreTest, RefusedFilesAreSetAsideUnchangedAndNeverOverwritten) {
    auto path = dir / "save.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (name TEXT); INSERT INTO kv VALUES ('x');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string original = ReadAll(path);

    ASSERT_TRUE(engine::SqliteStore::Open(path));
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << std::string(4096, 'y');
    }
    ASSERT_TRUE(engine::SqliteStore::Open(path));

    std::vector<std::string> kept;
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("save.db.corrupt-", 0) != 0) continue;
        if (e.path().string().ends_with("-wal") || e.path().string().ends_with("-shm")) continue;
        kept.push_back(ReadAll(e.path()));
    }
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end());
    EXPECT_TRUE(kept[0] == original || kept[1] == original) << "the refused database was changed";
    EXPECT_TRUE(kept[0] == std::string(4096, 'y') || kept[1] == std::string(4096, 'y'));
}

// A writer killed at an arbitrary moment leaves a store that opens and holds a value it wrote.
TEST_F(StoreTest, KilledWriterLeavesOldOrNewValue) {
    auto path = dir / "save.db";
    {
        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        s->SetInt("counter", 0);
        s->SetString("pair", "0:0");
    }
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto s = engine::SqliteStore::Open(path);
            if (!s) _exit(3);
            int start = s->GetInt("counter");
            char c = 1;
            if (write(ready[1], &c, 1) != 1) _exit(4);
            for (int i = start + 1;; ++i) {
                s->SetInt("counter", i);
                s->SetString("pair", std::to_string(i) + ":" + std::to_string(i));
            }
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(20000 + round * 15000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        int counter = s->GetInt("counter", -1);
        std::string pair = s->GetString("pair");
        EXPECT_GE(counter, 0);
        auto colon = pair.find(':');
        ASSERT_NE(colon, std::string::npos) << pair;
        EXPECT_EQ(pair.substr(0, colon), pair.substr(colon + 1));
        int p = std::stoi(pair.substr(0, colon));
        // The pair is written right after the counter, so it is the counter's value or one behind.
        EXPECT_TRUE(p == counter || p == counter - 1) << counter << " " << pair;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

}  // namespace
