#include "engine/storage/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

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

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& path) {
    std::unique_ptr<SqliteStore> s(new SqliteStore());
    std::string error;
    if (s->Init(path, error)) return s;
    s->Close();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
        // Never over an earlier refused file: each one may hold a player's only copy.
        fs::path aside = path;
        aside += ".corrupt-" + std::to_string(stamp);
        for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) {
            aside = path;
            aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
        }
        fs::rename(path, aside, ec);
        if (ec) {
            Log::Error(
                "The save file {} is not a valid store ({}) and could not be moved aside: {}",
                path.string(), error, ec.message());
            return nullptr;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path side = path;
            side += suffix;
            if (fs::exists(side, ec)) {
                fs::path sideAside = aside;
                sideAside += suffix;
                fs::rename(side, sideAside, ec);
            }
        }
        Log::Warning(
            "The save file {} is not a valid store ({}); moved it to {} and started a fresh one",
            path.string(), error, aside.string());
        std::unique_ptr<SqliteStore> fresh(new SqliteStore());
        if (fresh->Init(path, error)) return fresh;
        fresh->Close();
    }
    Log::Error("Could not open the save store {}: {}", path.string(), error);
    return nullptr;
}

bool SqliteStore::Init(const fs::path& path, std::string& error) {
    path_ = path;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // Every check comes before the first write, so a refused file is set aside as it was found.
    // A readable header is not enough: check the pages, the key index against the table (a
    // broken index hides saved keys and refuses every write) and the table's shape.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    const int rc = sqlite3_step(check);
    bool ok = rc == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    if (!ok) error = rc == SQLITE_ROW ? "integrity check failed" : sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    if (!ok) return false;
    sqlite3_stmt* shape = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kv'",
                           -1, &shape, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    const bool hasTable = sqlite3_step(shape) == SQLITE_ROW;
    sqlite3_finalize(shape);
    if (hasTable) {
        if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv LIMIT 0", -1, &shape,
                               nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        sqlite3_finalize(shape);
    }
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);";
    char* msg = nullptr;
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg ? msg : sqlite3_errmsg(db_);
        sqlite3_free(msg);
        return false;
    }
    if (sqlite3_prepare_v2(db_, "SELECT type, value FROM kv WHERE key = ?1", -1, &get_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)",
                           -1, &set_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &del_, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void SqliteStore::Close() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_finalize(del_);
    get_ = set_ = del_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

SqliteStore::~SqliteStore() {
    Close();
}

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
            const unsigned char* t = sqlite3_column_text(get_, 1);
            *s = t ? std::string(reinterpret_cast<const char*>(t),
                                 static_cast<size_t>(sqlite3_column_bytes(get_, 1)))
                   : std::string();
        }
    }
    sqlite3_reset(get_);
    return found;
}

void SqliteStore::Write(std::string_view key, Type type, const void* text, int size, double number,
                        long long integer) {
    sqlite3_reset(set_);
    sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(set_, 2, type);
    if (type == kInt)
        sqlite3_bind_int64(set_, 3, integer);
    else if (type == kFloat)
        sqlite3_bind_double(set_, 3, number);
    else
        sqlite3_bind_text(set_, 3, static_cast<const char*>(text), size, SQLITE_TRANSIENT);
    if (sqlite3_step(set_) != SQLITE_DONE) {
        Log::Error("Could not save '{}' to {}: {}", std::string(key), path_.string(),
                   sqlite3_errmsg(db_));
    }
    sqlite3_reset(set_);
}

int SqliteStore::GetInt(std::string_view key, int def) const {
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
void SqliteStore::SetInt(std::string_view key, int value) {
    Write(key, kInt, nullptr, 0, 0, value);
}
void SqliteStore::SetFloat(std::string_view key, float value) {
    Write(key, kFloat, nullptr, 0, value, 0);
}
void SqliteStore::SetString(std::string_view key, std::string_view value) {
    Write(key, kString, value.data(), static_cast<int>(value.size()), 0, 0);
}
bool SqliteStore::HasKey(std::string_view key) const {
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(get_) == SQLITE_ROW;
    sqlite3_reset(get_);
    return found;
}
void SqliteStore::DeleteKey(std::string_view key) {
    sqlite3_reset(del_);
    sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(del_);
    sqlite3_reset(del_);
}
void SqliteStore::DeleteAll() {
    char* msg = nullptr;
    if (sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, &msg) != SQLITE_OK) {
        Log::Error("Could not clear the save store {}: {}", path_.string(), msg ? msg : "");
    }
    sqlite3_free(msg);
}

}  // namespace engine
