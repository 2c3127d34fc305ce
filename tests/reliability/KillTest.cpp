// fanus sim killed with SIGKILL at random moments, again and again on one store: after every kill
// the store passes SQLite's integrity check and opens as the game's save, and what it holds (level,
// wallet, upgrades, door healths and every other key) is the state the game was writing when it
// died or the one before it, as the program's save log tells (no write half done or lost, no money
// counted twice); the next run starts from it. FANUS_KILL_TRIALS and FANUS_KILL_MAX_MS set how many
// kills and the latest moment of one; FANUS_KILL_SEED repeats the moments of an earlier run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/SaveLog.h"
#include "engine/core/Engine.h"
#include "engine/storage/SqliteStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int EnvInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atoi(v) : def;
}

std::vector<std::string> Lines(const fs::path& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// SQLite's own verdict on the file, "ok" for a sound one.
std::string IntegrityCheck(const fs::path& path) {
    sqlite3* db = nullptr;
    std::string verdict;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        verdict = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (!verdict.empty()) verdict += "; ";
                verdict += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
        } else {
            verdict = std::string("cannot check: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return verdict;
}

pid_t StartSim(const fs::path& save, const fs::path& log) {
    const std::vector<std::string> args = {
        FANUS_PROGRAM, "sim",        "--levels",   "1000000", "--save",
        save.string(), "--save-log", log.string(), "--data",  FANUS_SOURCE_DIR "/data"};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

TEST(KilledSim, LeavesASoundStoreHoldingAStateTheGameSaved) {
    const int trials = EnvInt("FANUS_KILL_TRIALS", 30);
    const int maxMs = EnvInt("FANUS_KILL_MAX_MS", 1500);
    const unsigned seed =
        static_cast<unsigned>(EnvInt("FANUS_KILL_SEED", int(std::random_device{}())));
    std::printf("FANUS_KILL_SEED=%u: %d kills within %d ms of a start\n", seed, trials, maxMs);
    std::mt19937 random(seed);

    const fs::path dir = fs::path(::testing::TempDir()) / ("kill-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path save = dir / "save.db", log = dir / "saves.log";

    std::string stored;  // what the store held after the last kill: nothing at first
    size_t logged = 0;   // lines of the log by then
    int cutShort = 0, levelsKept = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("kill " + std::to_string(trial) +
                     " of FANUS_KILL_SEED=" + std::to_string(seed));
        const pid_t sim = StartSim(save, log);
        ASSERT_GT(sim, 0);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, maxMs)(random)));
        ASSERT_EQ(kill(sim, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(sim, &status, 0), sim);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "fanus sim ended by itself with status " << status;

        const std::vector<std::string> lines = Lines(log);
        if (!fs::exists(save)) {
            // Killed before the store was made: nothing was saved.
            EXPECT_EQ(lines.size(), 0u);
            continue;
        }
        EXPECT_EQ(IntegrityCheck(save), "ok");
        std::string now;
        {
            engine::Engine e({.consoleLog = false});
            auto store = engine::SqliteStore::Open(save);
            ASSERT_TRUE(store) << "the killed run's store does not open";
            now = fanus::app::FormatSaveState(store->Entries());
        }
        for (const auto& entry : fs::directory_iterator(dir))
            ASSERT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
                << "the store was set aside as corrupt";
        if (lines.size() == logged) {
            EXPECT_EQ(now, stored) << "the store changed with no save logged";
        } else {
            // The run began from what the last one left, and died writing its last line or after.
            EXPECT_EQ(lines[logged], stored) << "the run did not start from the store as left";
            const std::string& last = lines.back();
            const std::string& before =
                lines[lines.size() >= logged + 2 ? lines.size() - 2 : logged];
            EXPECT_TRUE(now == last || now == before)
                << "the store holds a state the game never saved:\n  " << now
                << "\nthe last two it was writing:\n  " << before << "\n  " << last;
            if (now != last) ++cutShort;
        }
        const auto level = [](const std::string& state) {
            const size_t at = state.find("\"game_level\"=");
            return at == std::string::npos ? 0 : std::atoi(state.c_str() + at + 13);
        };
        if (level(now) > level(stored)) ++levelsKept;
        stored = now;
        logged = lines.size();
    }
    std::printf(
        "%zu saves logged; %d kills cut a write short; %d kills came after a level was won "
        "and saved; the store ends at %s\n",
        logged, cutShort, levelsKept, stored.c_str());
    // The kills came late enough for the game to save, and to win levels that the next run kept.
    EXPECT_GT(logged, 0u);
    EXPECT_GT(levelsKept, 0);
    fs::remove_all(dir);
}

}  // namespace
