#include "engine/services/AnalyticsBackend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

std::string JsonLinesAnalytics::ToLine(const AnalyticsCall& c) {
    nlohmann::ordered_json j;
    j["time"] = c.time;
    j["service"] = c.service;
    j["call"] = c.call;
    j["args"] = c.args;
    // Replacement of invalid UTF-8 keeps a bad name from throwing out of the frame.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file)
    : path_(std::move(file)), writer_([this] { Run(); }) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void JsonLinesAnalytics::Write(const AnalyticsCall& call) {
    std::string line = ToLine(call);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(line));
    }
    wake_.notify_one();
}

std::string JsonLinesAnalytics::TakeError() {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, {});
}

void JsonLinesAnalytics::Flush() {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void JsonLinesAnalytics::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty() && stop_) break;
        std::vector<std::string> batch;
        batch.swap(queue_);
        busy_ = true;
        lock.unlock();

        std::string failure;
        std::error_code ec;
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
        if (std::FILE* f = std::fopen(path_.c_str(), "ab")) {
            for (const std::string& line : batch) {
                if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) {
                    failure = std::strerror(errno);
                    break;
                }
            }
            if (std::fclose(f) != 0 && failure.empty()) failure = std::strerror(errno);
        } else {
            failure = std::strerror(errno);
        }

        lock.lock();
        busy_ = false;
        if (!failure.empty()) {
            if (!reported_) {
                error_ = "cannot write " + path_.string() + ": " + failure + " (" +
                         std::to_string(batch.size()) + " calls dropped)";
                reported_ = true;
            }
        } else {
            reported_ = false;
        }
        drained_.notify_all();
    }
    drained_.notify_all();
}

}  // namespace engine
