#pragma once
// A save file of its own for each test process, removed with its journal when the test ends.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace apptest {

class TempSave {
public:
    explicit TempSave(const std::string& name)
        : path_((std::filesystem::path(::testing::TempDir()) /
                 (name + "-" + std::to_string(::getpid()) + ".db"))
                    .string()) {
        Remove();
    }
    ~TempSave() { Remove(); }
    TempSave(const TempSave&) = delete;
    TempSave& operator=(const TempSave&) = delete;
    const std::string& path() const { return path_; }

private:
    void Remove() const {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
    }
    std::string path_;
};

}  // namespace apptest
