#pragma once
// A save file of a benchmark's own in the temporary folder, removed with its journal before and
// after the run.
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class TempSave {
public:
    explicit TempSave(const std::string& name)
        : path_((std::filesystem::temp_directory_path() / name).string()) {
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

}  // namespace bench
