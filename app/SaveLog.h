#pragma once
// A journal of the save for tests that kill the game: a store that appends each state the save is
// about to hold to a file, one line a state, before it hands the write on. After a kill at any
// moment, the save holds the last state of the journal or the one before it (the write that was
// cut short either happened whole or not at all); anything else is a save the game never made.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/KeyValueStore.h"

namespace fanus::app {

// A store's entries in one line: key=5 (int), key=0.5f (float), key="text" (string), in key order,
// separated by spaces; " and \ in strings, and control bytes, escaped.
std::string FormatSaveState(const std::vector<std::pair<std::string, engine::StoreValue>>& entries);

class LoggedStore final : public engine::KeyValueStore {
public:
    // Appends to the file at path (made when missing), first the state inner holds now. Null with
    // the reason in error when the file cannot be opened.
    static std::unique_ptr<LoggedStore> Open(std::unique_ptr<engine::KeyValueStore> inner,
                                             const std::string& path, std::string& error);
    ~LoggedStore() override;
    LoggedStore(const LoggedStore&) = delete;
    LoggedStore& operator=(const LoggedStore&) = delete;

    int GetInt(std::string_view key, int def = 0) const override;
    float GetFloat(std::string_view key, float def = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view def = "") const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool SetBatch(std::span<const engine::StoreEntry> entries) override;
    std::vector<std::pair<std::string, engine::StoreValue>> Entries() const override;
    void Save() override { inner_->Save(); }

private:
    LoggedStore(std::unique_ptr<engine::KeyValueStore> inner, int fd);
    // Notes the state the store holds once entries are set, or with deleted gone (every key
    // when all).
    void Note(std::span<const engine::StoreEntry> entries,
              std::optional<std::string_view> deleted = {}, bool all = false);

    std::unique_ptr<engine::KeyValueStore> inner_;
    int fd_;
};

}  // namespace fanus::app
