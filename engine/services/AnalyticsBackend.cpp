#include "engine/services/AnalyticsBackend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool FlatAnalyticsCall::SetName(std::string_view n) {
    if (n.size() > kNameRoom) return false;
    std::copy(n.begin(), n.end(), name.begin());
    nameSize = n.size();
    return true;
}

AnalyticsCall FlatAnalyticsCall::ToCall() const {
    AnalyticsCall c;
    c.time = time;
    c.service = std::string(service);
    c.call = std::string(call);
    switch (args) {
        case Args::None:
            break;
        case Args::Level:
            c.args = {{"level", level}};
            break;
        case Args::Design:
            c.args = {{"name", std::string_view(name.data(), nameSize)}, {"value", value}};
            break;
    }
    return c;
}

std::string JsonLinesAnalytics::ToLine(const AnalyticsCall& c) {
    nlohmann::ordered_json j;
    j["time"] = c.time;
    j["service"] = c.service;
    j["call"] = c.call;
    j["args"] = c.args;
    // Replacement of invalid UTF-8 keeps a bad name from throwing out of the frame.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, Options options)
    : path_(std::move(file)),
      options_(options),
      ring_(options.maxBufferedLines),
      writer_([this] { Run(); }) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

JsonLinesAnalytics::Entry* JsonLinesAnalytics::PushBack() {
    if (ring_.empty()) {
        ++dropped_;
        return nullptr;
    }
    if (count_ == ring_.size()) {
        head_ = (head_ + 1) % ring_.size();
        --count_;
        ++dropped_;
    }
    Entry& e = ring_[(head_ + count_) % ring_.size()];
    ++count_;
    return &e;
}

void JsonLinesAnalytics::PushFront(std::string line) {
    // In front of a full buffer it is the oldest line, and the one given up.
    if (count_ == ring_.size()) {
        ++dropped_;
        return;
    }
    head_ = (head_ + ring_.size() - 1) % ring_.size();
    ++count_;
    ring_[head_].flat = false;
    ring_[head_].line = std::move(line);
}

void JsonLinesAnalytics::Write(const AnalyticsCall& call) {
    std::string line = ToLine(call);
    bool full;
    {
        std::lock_guard lock(mutex_);
        if (Entry* e = PushBack()) {
            e->flat = false;
            e->line = std::move(line);
        }
        full = count_ >= options_.batchLines;
    }
    if (full) wake_.notify_one();
}

void JsonLinesAnalytics::WriteFlat(const FlatAnalyticsCall& call) {
    bool full;
    {
        std::lock_guard lock(mutex_);
        if (Entry* e = PushBack()) {
            e->flat = true;
            e->record = call;
        }
        full = count_ >= options_.batchLines;
    }
    if (full) wake_.notify_one();
}

std::string JsonLinesAnalytics::TakeError() {
    std::lock_guard lock(mutex_);
    std::string out = std::exchange(error_, {});
    if (dropped_ > 0) {
        if (!out.empty()) out += "; ";
        out += "buffer full, " + std::to_string(dropped_) + " oldest calls dropped";
        dropped_ = 0;
    }
    return out;
}

void JsonLinesAnalytics::RequestFlush() {
    {
        std::lock_guard lock(mutex_);
        ++flushWanted_;
    }
    wake_.notify_one();
}

void JsonLinesAnalytics::Flush() {
    std::unique_lock lock(mutex_);
    const uint64_t ticket = ++flushWanted_;
    wake_.notify_one();
    drained_.wait(lock, [&] { return flushDone_ >= ticket; });
}

size_t JsonLinesAnalytics::buffered() {
    std::lock_guard lock(mutex_);
    return count_;
}

size_t JsonLinesAnalytics::Append(const std::vector<std::string>& lines,
                                  std::string& failure) const {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = std::strerror(errno);
        return 0;
    }
    struct stat st {};
    off_t size = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    size_t written = 0;
    for (const std::string& line : lines) {
        if (size > 0 && static_cast<size_t>(size) + line.size() > options_.maxFileBytes) {
            fd = Rotate(fd, failure);
            if (fd < 0) return written;
            size = 0;
        }
        size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure = n < 0 ? std::strerror(errno) : "nothing written";
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (!failure.empty()) {
            // Cut off the torn line so that the file stays whole lines.
            if (done > 0 && (size < 0 || ::ftruncate(fd, size) != 0)) {
                // The torn part stays; end it so the next line starts on its own.
                [[maybe_unused]] ssize_t ended = ::write(fd, "\n", 1);
            }
            break;
        }
        if (size >= 0) size += static_cast<off_t>(line.size());
        ++written;
    }
    if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
    return written;
}

int JsonLinesAnalytics::Rotate(int fd, std::string& failure) const {
    // Another process may write the same file (a second instance, fanus sim beside the game) and
    // rotate it first: under a lock on the file this one has open, it is moved only while the
    // path still names it, or the other's fresh file would go over the old one.
    std::filesystem::path old = path_;
    old += ".1";
    std::error_code ec;
    struct stat mine {};
    struct stat named {};
    // A file system without locks leaves the check alone, which narrows the race to a moment.
    [[maybe_unused]] const int locked = ::flock(fd, LOCK_EX);
    if (::fstat(fd, &mine) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
        std::filesystem::rename(path_, old, ec);
    }
    ::close(fd);
    if (ec) {
        failure = "cannot rotate the file: " + ec.message();
        return -1;
    }
    fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) failure = std::strerror(errno);
    return fd;
}

void JsonLinesAnalytics::Run() {
    std::unique_lock lock(mutex_);
    bool failing = false;
    for (;;) {
        wake_.wait_for(lock, options_.interval, [this, &failing] {
            return stop_ || flushWanted_ > flushDone_ ||
                   (!failing && count_ >= options_.batchLines);
        });
        const bool last = stop_;
        const uint64_t serving = flushWanted_;
        if (count_ > 0) {
            // Taken out under the lock; the records are made lines once it is let go.
            std::vector<Entry> taken;
            taken.reserve(count_);
            for (; count_ > 0; --count_, head_ = (head_ + 1) % ring_.size())
                taken.push_back(std::move(ring_[head_]));
            lock.unlock();
            std::vector<std::string> batch;
            batch.reserve(taken.size());
            for (Entry& e : taken)
                batch.push_back(e.flat ? ToLine(e.record.ToCall()) : std::move(e.line));
            std::string failure;
            const size_t written = Append(batch, failure);
            lock.lock();
            failing = !failure.empty();
            if (failing) {
                // Unwritten lines go back in front of anything queued meanwhile.
                for (size_t i = batch.size(); i > written; --i) PushFront(std::move(batch[i - 1]));
                if (!reported_) {
                    error_ = "cannot write " + path_.string() + ": " + failure + " (" +
                             std::to_string(count_) + " calls kept to retry)";
                    reported_ = true;
                }
            } else {
                reported_ = false;
            }
        }
        flushDone_ = serving;
        drained_.notify_all();
        if (last) break;
    }
}

}  // namespace engine
