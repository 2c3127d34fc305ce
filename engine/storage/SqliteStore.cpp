/*
 * Keeps typed key-value pairs in one SQLite table, and decides when opening whether a file may be
 * used, must be left alone or should be moved aside. Open guards the path, Init connects, runs
 * Check and only then writes the schema and prepares the statements that reads and saves share.
 * These statements carry state between calls, so each user resets them. A value is stored with its
 * type tag, and a read asking for another type finds nothing. Batches run in one transaction;
 * single writes commit on their own.
 */
#include "engine/storage/SqliteStore.h"

#include <sqlite3.h>

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/SqliteMemory.h"

namespace engine {

namespace fs = std::filesystem;

// An environment variable that is set but empty counts as unset. A failure to create the folder is
// not reported here: the path is returned anyway, and opening a file in it then fails.
fs::path UserDataFolder() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        base = fs::temp_directory_path();
    }
    fs::path dir = base / "fanus-run";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

namespace {

// Extended result codes carry the primary code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff
// is 5, SQLITE_BUSY.
bool IsBusy(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool IsCorrupt(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Moves path (and its journal files) aside under a name no earlier refused file has; the new
// name, or empty after logging why it could not be done.
fs::path MoveAside(const fs::path& path, const std::string& error) {
    std::error_code ec;
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // Never over an earlier refused file: each one may hold a player's only copy.
    fs::path aside = path;
    aside += ".corrupt-" + std::to_string(stamp);
    // A second refusal within the same second gets "-1" after the stamp, the next one "-2".
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) {
        aside = path;
        aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    fs::rename(path, aside, ec);
    if (ec) {
        Log::Error("The save file {} is not a valid store ({}) and could not be moved aside: {}",
                   path.string(), error, ec.message());
        return {};
    }
    // The journals follow their database under matching names. Left behind, a "-wal" file would
    // sit beside the fresh store made at the same path, and the copy set aside would lack the
    // commits still held in it.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = path;
        side += suffix;
        if (fs::exists(side, ec)) {
            fs::path sideAside = aside;
            sideAside += suffix;
            fs::rename(side, sideAside, ec);
        }
    }
    return aside;
}

}  // namespace

// Returns null after logging the reason, or a store that is ready to use. Of the failures Init
// reports, only kCorrupt leads to moving the file; busy, foreign and other failures return with it
// in place, since the data may be good and the obstacle temporary.
std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& path,
                                               std::chrono::milliseconds busyWait) {
    std::error_code ec;
    // SQLite would fail on these, and a failure must never move them aside.
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) {
        Log::Error("The save path {} is a folder, not a save file; it is left as it is",
                   path.string());
        return nullptr;
    }
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        Log::Error("The save path {} is not a regular file; it is left as it is", path.string());
        return nullptr;
    }
    if (fs::exists(st) && ::access(path.c_str(), R_OK | W_OK) != 0) {
        Log::Error("The save file {} cannot be opened: {}; it is left as it is", path.string(),
                   std::strerror(errno));
        return nullptr;
    }

    std::unique_ptr<SqliteStore> s(new SqliteStore());
    std::string error;
    Failure failure = s->Init(path, busyWait, error);
    if (failure == Failure::kNone) return s;
    // The connection has to let go of the file and its locks before MoveAside renames it.
    s->Close();
    switch (failure) {
        case Failure::kBusy:
            Log::Error(
                "The save file {} is in use by another program (still locked after {} ms); it "
                "is left as it is",
                path.string(), busyWait.count());
            return nullptr;
        case Failure::kForeign:
            Log::Error(
                "The file {} is not a save of this game ({}); it is left as it is: give another "
                "save path",
                path.string(), error);
            return nullptr;
        case Failure::kCorrupt:
            break;
        default:
            Log::Error("Could not open the save store {}: {}; the file is left as it is",
                       path.string(), error);
            return nullptr;
    }
    const fs::path aside = MoveAside(path, error);
    if (aside.empty()) return nullptr;
    Log::Warning(
        "The save file {} is not a valid store ({}); moved it to {} and started a fresh one",
        path.string(), error, aside.string());
    // One more attempt, on a path that is now free. If this fails too, the old file keeps its new
    // name and the caller gets null.
    std::unique_ptr<SqliteStore> fresh(new SqliteStore());
    failure = fresh->Init(path, busyWait, error);
    if (failure == Failure::kNone) return fresh;
    fresh->Close();
    Log::Error("Could not open the save store {}: {}", path.string(), error);
    return nullptr;
}

// Runs several statements in order and stops at the first that fails, so earlier ones may have
// taken effect. The message is SQLite's memory and must go back through sqlite3_free, which
// accepts null.
bool SqliteStore::Exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    return false;
}

// Classifies the connection's most recent error, so it must run before another call on db_
// replaces the code. A text already in error is kept, as Exec's message is.
SqliteStore::Failure SqliteStore::LastFailure(std::string& error) const {
    if (error.empty()) error = sqlite3_errmsg(db_);
    const int code = sqlite3_extended_errcode(db_);
    if (IsBusy(code)) return Failure::kBusy;
    return IsCorrupt(code) ? Failure::kCorrupt : Failure::kOther;
}

SqliteStore::Failure SqliteStore::Init(const fs::path& path, std::chrono::milliseconds busyWait,
                                       std::string& error) {
    path_ = path;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // Has to come before the open, which initialises SQLite and fixes its allocator.
    UseSqliteMemoryPool();
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and which Close
        // must release; it is null only when SQLite could not allocate one.
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return IsCorrupt(rc) ? Failure::kCorrupt : Failure::kOther;
    }
    // SQLite may quietly open a write-protected file for reading only and report success, so this
    // is asked separately.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file is read-only";
        return Failure::kOther;
    }
    // Set before Check, so that its reads also wait for another process's lock.
    sqlite3_busy_timeout(db_, static_cast<int>(busyWait.count()));
    // Every check comes before the first write, so a refused file is set aside as it was found.
    Failure checked = Check(error);
    if (checked != Failure::kNone) return checked;
    // The write lock is taken once here, so a store another process is writing is refused now
    // rather than at the first save.
    if (!Exec("PRAGMA journal_mode=WAL;", error)) return LastFailure(error);
    // The synchronous level cannot be changed inside a transaction, so it goes first. The
    // transaction stays open until the COMMIT in the setup text.
    if (!Exec("PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE;", error)) return LastFailure(error);
    // The table and both marks are committed together. A file bearing the application id without
    // its table would be judged corrupt by Check at the next start. An existing table is left as
    // it is.
    const std::string setup = fmt::format(
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
        "PRAGMA application_id={}; PRAGMA user_version={}; COMMIT;",
        kApplicationId, kSchemaVersion);
    if (!Exec(setup.c_str(), error)) {
        // Read before the ROLLBACK, whose own result would replace the error code.
        Failure f = LastFailure(error);
        std::string ignored;
        Exec("ROLLBACK", ignored);
        return f;
    }
    // Compiled after setup because kv must exist by then. The parameter numbers are a contract
    // with the binding code: 1 is the key, 2 the type and 3 the value.
    if (sqlite3_prepare_v2(db_, "SELECT type, value FROM kv WHERE key = ?1", -1, &get_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)",
                           -1, &set_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &del_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "ROLLBACK", -1, &rollback_, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return Failure::kOther;
    }
    return Failure::kNone;
}

// Goes from the pages to the meaning: integrity, application id, schema objects, version, then the
// table's columns. It only reads. A new empty file passes with id 0 and no objects, and Init then
// stamps it.
SqliteStore::Failure SqliteStore::Check(std::string& error) {
    const auto fail = [&] { return LastFailure(error); };
    // A readable header is not enough: check the pages and the key index against the table (a
    // broken index hides saved keys and refuses every write).
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return fail();
    int rc = sqlite3_step(st);
    // Getting no row means the check could not run, for instance on a locked file or one that is
    // no database; the error code tells which. A damaged database does give a row, with text other
    // than "ok".
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(st);
        return fail();
    }
    const bool intact =
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (!intact) {
        error = "integrity check failed";
        return Failure::kCorrupt;
    }

    const auto pragma = [&](const char* sql, int& out) {
        out = 0;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return false;
        const bool ok = sqlite3_step(st) == SQLITE_ROW;
        if (ok) out = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return ok;
    };
    int appId = 0;
    int version = 0;
    if (!pragma("PRAGMA application_id", appId) || !pragma("PRAGMA user_version", version))
        return fail();
    // Id 0 is an unmarked file, new or from some program that sets none; the schema check below
    // decides about it.
    if (appId != 0 && appId != kApplicationId) {
        error = fmt::format("its application id is {:#x}", static_cast<unsigned>(appId));
        return Failure::kForeign;
    }
    // Only the kv table and its key index belong in a store; anything else (another table, a
    // view, a trigger that would run on our writes) is another program's.
    if (sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_schema", -1, &st, nullptr) !=
        SQLITE_OK)
        return fail();
    bool hasKv = false;
    std::string other;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (type == "table" && name == "kv") {
            // The exempted index is the one SQLite itself creates for the TEXT PRIMARY KEY of kv.
            // Only the first unexpected object is kept for the message, but the loop runs on so
            // that rc can tell a full listing from a read error.
            hasKv = true;
        } else if (!(type == "index" && name == "sqlite_autoindex_kv_1") && other.empty()) {
            other = type + " '" + name + "'";
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail();
    if (!other.empty()) {
        // Our own mark on a changed schema is a broken store; without it, another program's file.
        error = "it holds the " + other;
        return appId == kApplicationId ? Failure::kCorrupt : Failure::kForeign;
    }
    // A newer store is sound, so it must not be reported as corrupt and moved. An older version
    // passes, and Init then stamps it with the current number.
    if (appId == kApplicationId && version > kSchemaVersion) {
        error = fmt::format("it was written by a newer version of the game (store version {})",
                            version);
        return Failure::kOther;
    }
    if (appId == kApplicationId && !hasKv) {
        error = "its key table is missing";
        return Failure::kCorrupt;
    }
    if (hasKv) {
        // Compiling the query is the test: a missing column fails here, and LIMIT 0 means no row
        // is ever needed. An unmarked file with a fitting kv table is accepted.
        if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv LIMIT 0", -1, &st, nullptr) !=
            SQLITE_OK) {
            error = std::string("its key table has another shape: ") + sqlite3_errmsg(db_);
            return IsBusy(sqlite3_extended_errcode(db_)) ? Failure::kBusy : Failure::kCorrupt;
        }
        sqlite3_finalize(st);
    }
    return Failure::kNone;
}

// Statements go before their connection. Finalizing null does nothing, and the pointers are
// cleared afterwards, so the destructor can run this again after Open has closed a refused store.
void SqliteStore::Close() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_finalize(del_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_finalize(rollback_);
    get_ = set_ = del_ = begin_ = commit_ = rollback_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

SqliteStore::~SqliteStore() {
    Close();
}

// Callers pass a pointer for the form they want and null for the rest. The outputs are written
// only when the key exists with exactly this type; nothing is converted between types.
bool SqliteStore::Read(std::string_view key, Type type, long long* i, double* d,
                       std::string* s) const {
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_int(get_, 0) == type) {
        found = true;
        if (i) *i = sqlite3_column_int64(get_, 1);
        if (d) *d = sqlite3_column_double(get_, 1);
        if (s) {
            // Null text comes from a stored NULL and reads as an empty string. The byte count is
            // asked for after the text, and keeps any zero bytes inside it.
            const unsigned char* t = sqlite3_column_text(get_, 1);
            *s = t ? std::string(reinterpret_cast<const char*>(t),
                                 static_cast<size_t>(sqlite3_column_bytes(get_, 1)))
                   : std::string();
        }
    }
    // Ends the read as well: a statement left on its row would keep a read transaction open on the
    // file.
    sqlite3_reset(get_);
    return found;
}

// Only the argument that matches type is used; callers pass zeros or null for the others. An
// existing key is replaced along with its type, so saving a string over an int makes GetInt return
// its default.
bool SqliteStore::Write(std::string_view key, Type type, const void* text, int size, double number,
                        long long integer) {
    sqlite3_reset(set_);
    // The texts outlive the step and are unbound right after it: SQLite need not copy them, so a
    // save allocates nothing.
    sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(set_, 2, type);
    if (type == kInt)
        sqlite3_bind_int64(set_, 3, integer);
    else if (type == kFloat)
        sqlite3_bind_double(set_, 3, number);
    else
        sqlite3_bind_text(set_, 3, static_cast<const char*>(text), size, SQLITE_STATIC);
    const bool ok = sqlite3_step(set_) == SQLITE_DONE;
    if (!ok) {
        Log::Error("Could not save '{}' to {}: {}", std::string(key), path_.string(),
                   sqlite3_errmsg(db_));
    }
    sqlite3_reset(set_);
    // A reset alone keeps the bindings, which would still point at the caller's texts after they
    // are gone.
    sqlite3_clear_bindings(set_);
    return ok;
}

// Picks the type tag from the alternative held, so that batched rows look the same as those from
// the single setters.
bool SqliteStore::Write(const StoreEntry& e) {
    if (const int* i = std::get_if<int>(&e.value)) return Write(e.key, kInt, nullptr, 0, 0, *i);
    if (const float* f = std::get_if<float>(&e.value))
        return Write(e.key, kFloat, nullptr, 0, *f, 0);
    const std::string& t = std::get<std::string>(e.value);
    return Write(e.key, kString, t.data(), static_cast<int>(t.size()), 0, 0);
}

// Resets the statement on success and failure alike, so it is ready for its next use. The error
// text is set only on failure.
bool SqliteStore::Run(sqlite3_stmt* statement, std::string& error) {
    const int rc = sqlite3_step(statement);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) error = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    return ok;
}

// Through statements prepared with the store: a batch held for a level's win is written without
// compiling SQL in that frame.
bool SqliteStore::SetBatch(std::span<const StoreEntry> entries) {
    std::string error;
    // BEGIN IMMEDIATE takes the write lock up front, so a store in use by another process is met
    // here, after the busy wait, before any entry is written.
    if (!Run(begin_, error)) {
        Log::Error("Could not save to {}: {}", path_.string(), error);
        return false;
    }
    for (const StoreEntry& e : entries) {
        if (!Write(e)) {
            // Either all entries are stored or none. Write has already logged the reason; when a
            // key occurs twice in a batch that succeeds, the later entry wins.
            Run(rollback_, error);
            return false;
        }
    }
    if (!Run(commit_, error)) {
        Log::Error("Could not save to {}: {}", path_.string(), error);
        // A COMMIT that fails, on a lock for example, can leave the transaction open, and the next
        // BEGIN would then be refused.
        Run(rollback_, error);
        return false;
    }
    return true;
}

int SqliteStore::GetInt(std::string_view key, int def) const {
    // Left unset on purpose: it is read only when Read has found the key and filled it. The other
    // getters follow the same pattern.
    long long v;
    return Read(key, kInt, &v, nullptr, nullptr) ? static_cast<int>(v) : def;
}
float SqliteStore::GetFloat(std::string_view key, float def) const {
    double v;
    return Read(key, kFloat, nullptr, &v, nullptr) ? static_cast<float>(v) : def;
}
std::string SqliteStore::GetString(std::string_view key, std::string_view def) const {
    std::string v;
    return Read(key, kString, nullptr, nullptr, &v) ? v : std::string(def);
}
// Outside a batch this is a transaction of its own. The result is dropped here, a failure having
// been logged by Write.
void SqliteStore::SetInt(std::string_view key, int value) {
    Write(key, kInt, nullptr, 0, 0, value);
}
void SqliteStore::SetFloat(std::string_view key, float value) {
    Write(key, kFloat, nullptr, 0, value, 0);
}
void SqliteStore::SetString(std::string_view key, std::string_view value) {
    Write(key, kString, value.data(), static_cast<int>(value.size()), 0, 0);
}
// Ignores the type, unlike the getters: for a key saved as a string this is true while GetInt
// still returns its default.
bool SqliteStore::HasKey(std::string_view key) const {
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(get_) == SQLITE_ROW;
    sqlite3_reset(get_);
    return found;
}
// Compiles its own statement on each call rather than sharing a prepared one. Keys come in byte
// order, SQLite's default for text.
std::vector<std::pair<std::string, StoreValue>> SqliteStore::Entries() const {
    std::vector<std::pair<std::string, StoreValue>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv ORDER BY key", -1, &st, nullptr) !=
        SQLITE_OK) {
        Log::Error("Could not read the save store {}: {}", path_.string(), sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return out;
    }
    // Copies at once, because SQLite's text pointer is good only until the next step.
    auto text = [st](int column) {
        const unsigned char* t = sqlite3_column_text(st, column);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(st, column)))
                 : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        // As the getters read them: a key of another type reads as nothing.
        switch (sqlite3_column_int(st, 1)) {
            case kInt:
                out.emplace_back(text(0), static_cast<int>(sqlite3_column_int64(st, 2)));
                break;
            case kFloat:
                out.emplace_back(text(0), static_cast<float>(sqlite3_column_double(st, 2)));
                break;
            case kString:
                out.emplace_back(text(0), text(2));
                break;
            default:
                break;
        }
    }
    sqlite3_finalize(st);
    return out;
}

// Deleting a key that is not there changes nothing.
void SqliteStore::DeleteKey(std::string_view key) {
    sqlite3_reset(del_);
    sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(del_);
    sqlite3_reset(del_);
}
// Removes the rows but keeps the table, application id and version, so the emptied file is still
// recognised as a store by Check.
void SqliteStore::DeleteAll() {
    char* msg = nullptr;
    if (sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, &msg) != SQLITE_OK) {
        Log::Error("Could not clear the save store {}: {}", path_.string(), msg ? msg : "");
    }
    sqlite3_free(msg);
}

}  // namespace engine
