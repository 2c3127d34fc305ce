/*
 * Exercises the key-value stores, SqliteStore on real files and MemoryStore beside it, with much
 * of the weight on what Open does with a file already in place. Garbage or a kv table of another
 * shape is moved aside and a fresh store takes its place. A folder, a pipe, a foreign database, a
 * newer store or a locked file instead gives nullptr, one log line and no change. The helpers use
 * SQLite directly to prepare and inspect such files, and the fixture gives the tests a directory
 * of their own and a recorded log.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/CountingNew.h"
#include "engine/core/Engine.h"
#include "engine/storage/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

// The log member refers into engine, so engine has to stay declared first. The sink is attached
// before a test body runs, which lets tests check the exact number of entries.
struct StoreTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    fs::path dir;
    void SetUp() override {
        // Process id and test name keep parallel runs apart. The name of a parameterised test
        // contains a slash, as in LeavesTheFileAsItWas/Folder, so the path can be two levels deep
        // and needs create_directories.
        dir = fs::temp_directory_path() /
              ("fanus-store-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by a run that died is cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(StoreTest, TypedValuesPersistAcrossReopen) {
    auto path = dir / "save.db";
    {
        // This store lives only to the end of the block, so the reads below come from the file and
        // not from an object still open.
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
    // Every key in key order, as the memory store lists the same writes.
    engine::MemoryStore m;
    // Written in an order that is neither that of the keys nor that of the SQLite writes, so a
    // listing by insertion would fail the comparison.
    m.SetString("name", "fanus");
    m.SetFloat("volume", 0.25f);
    m.SetInt("game_level", 7);
    const std::vector<std::pair<std::string, engine::StoreValue>> all = {
        {"game_level", 7}, {"name", std::string("fanus")}, {"volume", 0.25f}};
    EXPECT_EQ(s->Entries(), all);
    EXPECT_EQ(m.Entries(), all);
    s->DeleteAll();
    EXPECT_FALSE(s->HasKey("game_level"));
}

TEST_F(StoreTest, MemoryStoreFollowsTheSameRules) {
    engine::MemoryStore s;
    s.SetInt("a", 1);
    // The key exists but holds an int, so the default comes back; the next line shows that the
    // failed read left the value alone.
    EXPECT_EQ(s.GetFloat("a", 2.0f), 2.0f);
    EXPECT_EQ(s.GetInt("a"), 1);
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("a"));
}

TEST_F(StoreTest, CorruptFileIsMovedAsideAndAFreshStoreUsed) {
    auto path = dir / "save.db";
    {
        std::ofstream f(path, std::ios::binary);
        // The content lacks the header of a SQLite file, so it cannot pass for a database, and its
        // known size identifies it after the move.
        f << std::string(4096, 'x');
    }
    auto s = engine::SqliteStore::Open(path);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->HasKey("game_level"));
    s->SetInt("game_level", 2);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        if (name.rfind("save.db.corrupt-", 0) == 0) {
            ++aside;
            EXPECT_EQ(fs::file_size(e.path()), 4096u);  // kept intact, not deleted
        }
    }
    EXPECT_EQ(aside, 1);
    ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_NE(log.entries()[0].text.find("is not a valid store"), std::string::npos);
}

// Reads in binary mode, so the result can be compared byte for byte. A file that cannot be opened
// gives an empty string and no error.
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
    // This kv table has the expected name but a single column called name, so it is a valid
    // database that cannot serve as a store.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (name TEXT); INSERT INTO kv VALUES ('x');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Taken after the close, when SQLite has finished writing the file.
    const std::string original = ReadAll(path);

    // The returned store is a temporary and is gone at the end of this statement, so the path is
    // free to be overwritten below.
    ASSERT_TRUE(engine::SqliteStore::Open(path));
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << std::string(4096, 'y');
    }
    ASSERT_TRUE(engine::SqliteStore::Open(path));

    std::vector<std::string> kept;
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("save.db.corrupt-", 0) != 0) continue;
        // SQLite may keep -wal and -shm files beside a database. They are not refused files and
        // would upset the count of two.
        if (e.path().string().ends_with("-wal") || e.path().string().ends_with("-shm")) continue;
        kept.push_back(ReadAll(e.path()));
    }
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end());
    // Which of the two files comes first is not assumed, so each expected content may be at either
    // position.
    EXPECT_TRUE(kept[0] == original || kept[1] == original) << "the refused database was changed";
    EXPECT_TRUE(kept[0] == std::string(4096, 'y') || kept[1] == std::string(4096, 'y'));
}

// Opens a plain SQLite connection that bypasses the checks of SqliteStore; a missing file is
// created once something is written. The caller must close the handle.
sqlite3* Connect(const fs::path& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    return db;
}

// Runs one or more statements separated by semicolons. SQLite allocates the error text and leaves
// it to the caller to free; on success msg stays null, which sqlite3_free accepts.
void Sql(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
}

// Returns the first column of the first row as an int, or -1 when the statement does not compile
// or gives no row. It opens its own connection, so it sees what is in the file and not the state
// of a store object.
int Pragma(const fs::path& path, const char* sql) {
    sqlite3* db = Connect(path);
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    // Finalized before the close, because sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// Counts names with the marker anywhere in them, side files included, so it suits checks for zero
// better than counting refused files.
int MovedAside(const fs::path& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(".corrupt-") != std::string::npos;
    return n;
}

// Files that cannot be opened for a reason other than corruption are refused with their reason
// and left exactly as they were: never moved aside, never written into.
struct RefusalCase {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Makes what stands at the path; returns what must still hold afterwards.
    std::function<void(const fs::path&)> make;
    // Builds the whole expected log line from the path, which is known only once the fixture has
    // made its directory.
    std::function<std::string(const fs::path&)> message;
};

// Deriving from the fixture gives each case a fresh directory, engine and log.
class Refusal : public StoreTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, LeavesTheFileAsItWas) {
    const RefusalCase& c = GetParam();
    const fs::path path = dir / "save.db";
    c.make(path);
    // Only a regular file is read: opening the named pipe for reading would block until a writer
    // came.
    const bool isFile = fs::is_regular_file(path);
    const std::string before = isFile ? ReadAll(path) : "";
    // The short wait keeps the test quick should a case ever run into a lock.
    EXPECT_EQ(engine::SqliteStore::Open(path, std::chrono::milliseconds(50)), nullptr);
    // One entry in total, so the case that opens a real store while preparing its file also shows
    // that this opening logs nothing.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.entries()[0].text, c.message(path));
    EXPECT_EQ(MovedAside(dir), 0);
    // Asks for the status of the name itself without opening it, which works for the folder and
    // the pipe as well.
    ASSERT_TRUE(fs::exists(fs::symlink_status(path)));
    if (isFile) {
        EXPECT_EQ(ReadAll(path), before) << "the refused file was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    SqliteStore, Refusal,
    ::testing::Values(
        RefusalCase{"Folder",
                    [](const fs::path& p) {
                        fs::create_directories(p);
                        // The file inside makes the folder one with content, not an empty
                        // directory that could be replaced unnoticed.
                        std::ofstream(p / "letter.txt") << "mine";
                    },
                    [](const fs::path& p) {
                        return "The save path " + p.string() +
                               " is a folder, not a save file; it is left as it is";
                    }},
        RefusalCase{"NamedPipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
                    [](const fs::path& p) {
                        return "The save path " + p.string() +
                               " is not a regular file; it is left as it is";
                    }},
        RefusalCase{"ForeignTables",
                    [](const fs::path& p) {
                        sqlite3* db = Connect(p);
                        Sql(db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x');");
                        sqlite3_close(db);
                    },
                    [](const fs::path& p) {
                        return "The file " + p.string() +
                               " is not a save of this game (it holds the table 'notes'); it is "
                               "left as it is: give another save path";
                    }},
        RefusalCase{"ForeignBesideAKvTable",
                    [](const fs::path& p) {
                        sqlite3* db = Connect(p);
                        // The kv table has the right columns here, so the extra table alone must
                        // cause the refusal.
                        Sql(db,
                            "CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                            "CREATE TABLE users (name TEXT);");
                        sqlite3_close(db);
                    },
                    [](const fs::path& p) {
                        return "The file " + p.string() +
                               " is not a save of this game (it holds the table 'users'); it is "
                               "left as it is: give another save path";
                    }},
        RefusalCase{
            "ForeignApplicationId",
            [](const fs::path& p) {
                sqlite3* db = Connect(p);
                // The message prints the id in hexadecimal: 1234 is 4*256 + 13*16 + 2, hence
                // 0x4d2. The kv table is well formed, so the id is the only thing wrong.
                Sql(db,
                    "PRAGMA application_id=1234;"
                    "CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);");
                sqlite3_close(db);
            },
            [](const fs::path& p) {
                return "The file " + p.string() +
                       " is not a save of this game (its application id is 0x4d2); it is "
                       "left as it is: give another save path";
            }},
        RefusalCase{"NewerStoreVersion",
                    [](const fs::path& p) {
                        { ASSERT_TRUE(engine::SqliteStore::Open(p)); }
                        sqlite3* db = Connect(p);
                        // Starts from a genuine store and raises only its version. The case holds
                        // as long as 7 is above kSchemaVersion.
                        Sql(db, "PRAGMA user_version=7;");
                        sqlite3_close(db);
                    },
                    [](const fs::path& p) {
                        return "Could not open the save store " + p.string() +
                               ": it was written by a newer version of the game (store version "
                               "7); the file is left as it is";
                    }}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Another process in the middle of a write: retried for the busy wait, then refused untouched.
TEST_F(StoreTest, StoreLockedByAnotherConnectionIsRefusedUntouched) {
    const fs::path path = dir / "save.db";
    for (bool wal : {true, false}) {
        SCOPED_TRACE(wal ? "a store of ours (WAL)" : "a rollback-journal file");
        // The second round needs a file that was never in WAL mode, so the store of the first
        // round is removed.
        fs::remove(path);
        if (wal) {
            auto s = engine::SqliteStore::Open(path);
            ASSERT_TRUE(s);
            s->SetInt("main_money", 40);
        } else {
            sqlite3* db = Connect(path);
            // Type 0 marks an int, which is why GetInt can read the 40 back at the end.
            Sql(db,
                "CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                "INSERT INTO kv VALUES ('main_money', 0, 40);");
            sqlite3_close(db);
        }
        // Drops whatever the preparation logged, so that the single entry counted below is the
        // refusal.
        log.Clear();
        sqlite3* other = Connect(path);
        // BEGIN EXCLUSIVE takes the lock at once instead of at the first write. In WAL mode it
        // keeps out other writers but not readers; with a rollback journal it keeps out both,
        // hence the two rounds. The 99 is never committed.
        Sql(other, "BEGIN EXCLUSIVE; INSERT OR REPLACE INTO kv VALUES ('main_money', 0, 99);");
        EXPECT_EQ(engine::SqliteStore::Open(path, std::chrono::milliseconds(50)), nullptr);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].text,
                  "The save file " + path.string() +
                      " is in use by another program (still locked after 50 ms); it is left as "
                      "it is");
        // Discards the 99, so the reopened store must show the 40 written before the lock.
        Sql(other, "ROLLBACK;");
        sqlite3_close(other);
        EXPECT_EQ(MovedAside(dir), 0);
        // The same file opens once the lock is gone, so the refusal did it no lasting harm.
        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetInt("main_money"), 40);
    }
}

// Runs check as a user that permission bits stop: this process when it is not root, otherwise a
// child that drops to "nobody". check returns 0 when it holds.
int AsUnprivileged(const std::function<int()>& check) {
    if (geteuid() != 0) return check();
    pid_t child = fork();
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        // _exit leaves without running the destructors and exit handlers that the child copied
        // from the test program.
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(StoreTest, UnreadableFileIsRefusedWithItsReason) {
    const fs::path path = dir / "save.db";
    {
        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        s->SetInt("game_level", 3);
    }
    // Opens the directory to other users, so that the refusal comes from the mode of the file and
    // not from the path to it.
    fs::permissions(dir, fs::perms::all);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const std::string before = ReadAll(path);
    // Each number names the check that failed: 1 the store opened, 2 the entry count is wrong, 3
    // the text differs. The log is examined inside because a forked child has its own copy of it.
    const int result = AsUnprivileged([&] {
        if (engine::SqliteStore::Open(path)) return 1;
        if (log.entries().size() != 1) return 2;
        return log.entries()[0].text == "The save file " + path.string() +
                                            " cannot be opened: Permission denied; it is left "
                                            "as it is"
                   ? 0
                   : 3;
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(MovedAside(dir), 0);
}

// A save made before stores were marked (a kv table only) is adopted, marked and keeps its keys.
TEST_F(StoreTest, UnmarkedStoreOfEarlierVersionsIsAdoptedAndMarked) {
    const fs::path path = dir / "save.db";
    sqlite3* db = Connect(path);
    Sql(db,
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
        "INSERT INTO kv VALUES ('game_level', 0, 5);");
    sqlite3_close(db);
    // Makes sure the file starts out unmarked; otherwise the checks after the adoption would prove
    // nothing.
    ASSERT_EQ(Pragma(path, "PRAGMA application_id"), 0);
    {
        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetInt("game_level"), 5);
    }
    // Read after the store has closed, through a new connection, so the marks are known to be in
    // the file.
    EXPECT_EQ(Pragma(path, "PRAGMA application_id"), engine::SqliteStore::kApplicationId);
    EXPECT_EQ(Pragma(path, "PRAGMA user_version"), engine::SqliteStore::kSchemaVersion);
    // Adoption is silent: neither a warning nor an error is logged.
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(StoreTest, BatchWritesEveryKeyTogether) {
    const fs::path path = dir / "save.db";
    {
        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        // Covers the three value types in one batch: int, float and string.
        const engine::StoreEntry batch[] = {
            {"main_money", 250}, {"game_level", 4}, {"volume", 0.5f}, {"name", std::string("f")}};
        EXPECT_TRUE(s->SetBatch(batch));
    }
    auto s = engine::SqliteStore::Open(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetInt("main_money"), 250);
    EXPECT_EQ(s->GetInt("game_level"), 4);
    EXPECT_FLOAT_EQ(s->GetFloat("volume"), 0.5f);
    EXPECT_EQ(s->GetString("name"), "f");
}

// The saves a level holds are written in the frame of its win: the batch compiles no SQL then,
// and the store's own memory has what its statements need.
TEST_F(StoreTest, ABatchAfterTheFirstWriteTakesNothingFromTheHeap) {
    auto s = engine::SqliteStore::Open(dir / "save.db");
    ASSERT_TRUE(s);
    // Goes ahead of the measurement so that the costs of a first write are not counted.
    s->SetInt("main_money", 1);
    const engine::StoreEntry batch[] = {
        {"main_money", 250}, {"game_level", 4}, {"door_a", 12}, {"door_b", 0}};
    // The batch is built before this point, so the difference covers SetBatch and not the making
    // of its entries.
    const size_t before = bench::gAllocations;
    EXPECT_TRUE(s->SetBatch(batch));
    EXPECT_EQ(bench::gAllocations - before, 0u);
    // Shows that the batch did write, as a call that did nothing would not allocate either.
    EXPECT_EQ(s->GetInt("door_a"), 12);
}

// A writer killed at an arbitrary moment leaves a store that opens and holds a value it wrote.
TEST_F(StoreTest, KilledWriterLeavesOldOrNewValue) {
    auto path = dir / "save.db";
    {
        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        // Both keys exist before the first kill, so a writer that is stopped before writing
        // anything still leaves a pair that can be parsed.
        s->SetInt("counter", 0);
        s->SetString("pair", "0:0");
    }
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // The parent has no store open here: the first block has ended and the store of the
        // previous round is destroyed. A SQLite connection must not be carried across a fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto s = engine::SqliteStore::Open(path);
            if (!s) _exit(3);
            int start = s->GetInt("counter");
            char c = 1;
            // Tells the parent that the store is open, so the delay before the kill is spent in
            // the write loop and not in start-up.
            if (write(ready[1], &c, 1) != 1) _exit(4);
            // Has no end condition; the loop runs until the SIGKILL. Counting goes on from the
            // value the last round left.
            for (int i = start + 1;; ++i) {
                s->SetInt("counter", i);
                s->SetString("pair", std::to_string(i) + ":" + std::to_string(i));
            }
        }
        // With the write end closed here, a child that exits early makes the read return 0 instead
        // of waiting forever.
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // The rounds wait 20, 35 and 50 ms, so the kill falls at different points of the writing.
        usleep(20000 + round * 15000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Fails if the child left by itself, for instance with 3 because the store did not open.
        ASSERT_TRUE(WIFSIGNALED(status));

        auto s = engine::SqliteStore::Open(path);
        ASSERT_TRUE(s);
        int counter = s->GetInt("counter", -1);
        std::string pair = s->GetString("pair");
        EXPECT_GE(counter, 0);
        auto colon = pair.find(':');
        ASSERT_NE(colon, std::string::npos) << pair;
        // Both halves are written as one value, so unequal halves would mean a torn write. A kill
        // between the two writes for 17 leaves counter 17 and pair 16:16, which is one behind and
        // still valid.
        EXPECT_EQ(pair.substr(0, colon), pair.substr(colon + 1));
        int p = std::stoi(pair.substr(0, colon));
        // The pair is written right after the counter, so it is the counter's value or one behind.
        EXPECT_TRUE(p == counter || p == counter - 1) << counter << " " << pair;
    }
    // A file set aside as corrupt logs a warning, so none here means that no round lost its store
    // that way.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

}  // namespace
