/*
 * Wraps a key-value store and appends to a log file the whole state each change will lead to.
 * Reads go straight to the inner store; each changing method first calls Note, which works the
 * coming state out from the inner store's entries and the change, and then passes the change on.
 * That order must stay: the other way round, a kill between the two steps would leave a save that
 * has no line in the log.
 */
#include "app/SaveLog.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace fanus::app {

// Keeps the order it is given; Note gets key order by passing a sorted map. Keys are quoted like
// strings, so an int 5 under gold and a string x under name give "gold"=5 "name"="x". No entries
// give an empty string, and so an empty line in the log.
std::string FormatSaveState(
    const std::vector<std::pair<std::string, engine::StoreValue>>& entries) {
    std::string out;
    auto quoted = [&out](std::string_view s) {
        out += '"';
        for (const char c : s) {
            // Where char is signed, bytes from 0x80 up are negative and would pass the test for
            // control bytes; as unsigned they go through unchanged, which keeps UTF-8 text
            // readable.
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (u < 0x20 || u == 0x7f) {
                out += fmt::format("\\x{:02x}", u);
            } else {
                out += c;
            }
        }
        out += '"';
    };
    for (const auto& [key, value] : entries) {
        if (!out.empty()) out += ' ';
        quoted(key);
        out += '=';
        if (const int* i = std::get_if<int>(&value)) out += std::to_string(*i);
        // The digits are the shortest that read back as the same float, and the f tells a float
        // from an int.
        if (const float* f = std::get_if<float>(&value)) out += fmt::format("{}f", *f);
        if (const std::string* s = std::get_if<std::string>(&value)) quoted(*s);
    }
    return out;
}

std::unique_ptr<LoggedStore> LoggedStore::Open(std::unique_ptr<engine::KeyValueStore> inner,
                                               const std::string& path, std::string& error) {
    // O_APPEND keeps the lines already there, so runs that follow one another can share a log.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot open the save log {}: {}", path, std::strerror(errno));
        return nullptr;
    }
    // The store owns the descriptor from here on, and its destructor closes it.
    std::unique_ptr<LoggedStore> store(new LoggedStore(std::move(inner), fd));
    store->Note({});
    return store;
}

LoggedStore::LoggedStore(std::unique_ptr<engine::KeyValueStore> inner, int fd)
    : inner_(std::move(inner)), fd_(fd) {}

LoggedStore::~LoggedStore() {
    ::close(fd_);
}

void LoggedStore::Note(std::span<const engine::StoreEntry> entries,
                       std::optional<std::string_view> deleted, bool all) {
    std::map<std::string, engine::StoreValue, std::less<>> state;
    // When everything is deleted the state starts empty, and the inner store need not be read.
    if (!all) {
        for (auto& [key, value] : inner_->Entries())
            state.emplace(std::move(key), std::move(value));
    }
    if (deleted) {
        if (auto it = state.find(*deleted); it != state.end()) state.erase(it);
    }
    // Set after the current entries are in, so new values replace old ones; of two entries with
    // the same key the later one counts.
    for (const engine::StoreEntry& e : entries) state[std::string(e.key)] = e.value;
    // One write a line, in the kernel before the store is written: a kill cannot cut it off.
    const std::string line = FormatSaveState({state.begin(), state.end()}) + '\n';
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        // A signal that came before anything was written only means trying again; a partial write
        // goes on from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

int LoggedStore::GetInt(std::string_view key, int def) const {
    return inner_->GetInt(key, def);
}
float LoggedStore::GetFloat(std::string_view key, float def) const {
    return inner_->GetFloat(key, def);
}
std::string LoggedStore::GetString(std::string_view key, std::string_view def) const {
    return inner_->GetString(key, def);
}
bool LoggedStore::HasKey(std::string_view key) const {
    return inner_->HasKey(key);
}
std::vector<std::pair<std::string, engine::StoreValue>> LoggedStore::Entries() const {
    return inner_->Entries();
}

void LoggedStore::SetInt(std::string_view key, int value) {
    const engine::StoreEntry e{key, value};
    Note({&e, 1});
    inner_->SetInt(key, value);
}
void LoggedStore::SetFloat(std::string_view key, float value) {
    const engine::StoreEntry e{key, value};
    Note({&e, 1});
    inner_->SetFloat(key, value);
}
void LoggedStore::SetString(std::string_view key, std::string_view value) {
    const engine::StoreEntry e{key, std::string(value)};
    Note({&e, 1});
    inner_->SetString(key, value);
}
void LoggedStore::DeleteKey(std::string_view key) {
    Note({}, key);
    inner_->DeleteKey(key);
}
void LoggedStore::DeleteAll() {
    Note({}, {}, true);
    inner_->DeleteAll();
}
bool LoggedStore::SetBatch(std::span<const engine::StoreEntry> entries) {
    // One line for the whole batch, as the states between its entries are not states the save is
    // meant to hold.
    Note(entries);
    return inner_->SetBatch(entries);
}

}  // namespace fanus::app
