/*
 * Records a run to a replay file, loads such a file and plays it back from the same start.
 * Recording::Start stores what the run begins with and Finish adds the inputs and a hash of the
 * end state. LoadReplay refuses a file whose game version or data hash differs from the present
 * ones, StartReplay hands its contents to an engine, and CheckReplayEnd hashes that engine again
 * and compares. Recording and playback share both hash functions, so changing what they take in,
 * or in what order, makes earlier replays be refused or reported as drifted.
 */
#include "app/Replay.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplayer.h"
#include "template/controllers/GameController.h"

namespace fanus::app {

namespace {

namespace fs = std::filesystem;

// Longer files are not replays of this game: a day of play records a few tens of megabytes.
constexpr uintmax_t kMaxReplayBytes = 256u << 20;

// FNV-1a, 64 bits.
class Hash {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
    }
    // The length goes in first so that neighbouring strings cannot run together: "ab" then "c" and
    // "a" then "bc" have the same letters but different lengths.
    void Text(std::string_view s) {
        Add(static_cast<uint64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    // Hashes the value's own bytes, so T must have no padding, whose content is not defined.
    // Callers pass integers, bools and the bit patterns of floats.
    template <class T>
    void Add(T v) {
        Bytes(&v, sizeof v);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

uint64_t DataFolderHash(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error_code forms a folder that cannot be walked does not throw; the loop ends and
    // the hash covers the files found so far.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Paths are kept relative to dir and with forward slashes, so the hash does not depend on
        // where the folder lies.
        if (it->is_regular_file(ec))
            files.push_back(it->path().lexically_relative(dir).generic_string());
    }
    // Directory iteration has no fixed order; without the sort the same files could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    Hash h;
    std::vector<char> bytes;
    for (const std::string& f : files) {
        h.Text(f);
        std::ifstream in(fs::path(dir) / f, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        h.Text(std::string_view(bytes.data(), bytes.size()));
    }
    return h.value();
}

// Floats are hashed by bit pattern, without rounding, so a difference in the last bit already
// counts as another state.
uint64_t GameStateHash(engine::Engine& e) {
    Hash h;
    h.Add(e.time.frameCount);
    h.Add(std::bit_cast<uint64_t>(e.time.time));
    // The generator's state, by what it gives next.
    engine::Random next = e.random;
    // Drawn from the copy, so hashing does not move the engine's own random sequence on.
    h.Add(next.NextU32());
    h.Add(next.NextU32());
    for (const auto& [key, value] : e.store().Entries()) {
        h.Text(key);
        // The type's index keeps int 0 and float 0.0f apart, whose bytes are the same.
        h.Add(value.index());
        if (const int* i = std::get_if<int>(&value)) h.Add(*i);
        if (const float* f = std::get_if<float>(&value)) h.Add(std::bit_cast<uint32_t>(*f));
        if (const std::string* s = std::get_if<std::string>(&value)) h.Text(*s);
    }
    if (auto* game = e.FindObjectOfType<TamselTemplate::Controllers::GameController>(true)) {
        h.Add(game->Level);
        h.Add(game->Money);
        h.Add(game->IsGameStarted);
    }
    // Objects go in as AllObjects lists them, so the same objects in another order give another
    // hash.
    for (engine::SceneObject* obj : e.AllObjects()) {
        h.Text(obj->name);
        h.Add(obj->ActiveInHierarchy());
        const engine::Vec3 p = obj->transform().position();
        for (int i = 0; i < 3; ++i) h.Add(std::bit_cast<uint32_t>(p[i]));
    }
    return h.value();
}

// The tests run from cheap to costly, and the data folder is hashed last because that reads each
// of its files. out may already be filled when the version or data test fails, so only a true
// result makes it fit to play.
bool LoadReplay(const std::string& path, const std::string& dataDir, engine::Replay& out,
                std::string& error) {
    auto fail = [&](const std::string& why) {
        error = fmt::format("cannot replay {}: {}", path, why);
        return false;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return fail("there is no such file");
    // Folders and pipes stop here, before file_size, which has no use for them, and before an open
    // that could wait on a pipe.
    if (!fs::is_regular_file(status)) return fail("it is not a regular file");
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail(ec.message());
    // Checked before the whole file is read into memory. The limit is 268435456 bytes, and a file
    // of exactly that size still passes.
    if (size > kMaxReplayBytes)
        return fail(fmt::format("it is {} bytes long, more than a replay may be ({} bytes)", size,
                                kMaxReplayBytes));
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return fail("it cannot be read");
    std::string why;
    if (!engine::ReadReplay(text, out, why)) return fail(why);
    if (out.gameVersion != engine::BuildVersion())
        return fail(fmt::format("it was recorded by version {} of the game; this is version {}",
                                out.gameVersion, engine::BuildVersion()));
    if (const uint64_t here = DataFolderHash(dataDir); out.dataHash != here)
        return fail(fmt::format(
            "it was recorded with other game data (data {:016x}; the data folder {} is {:016x})",
            out.dataHash, dataDir, here));
    return true;
}

Recording::Recording(std::string path, std::string dataDir, uint64_t seed, double step,
                     std::string scene)
    : path_(std::move(path)), dataDir_(std::move(dataDir)) {
    replay_.seed = seed;
    replay_.step = step;
    replay_.scene = std::move(scene);
}

void Recording::Start(engine::Engine& e) {
    replay_.gameVersion = engine::BuildVersion();
    replay_.dataHash = DataFolderHash(dataDir_);
    replay_.screenWidth = e.application.screenWidth;
    replay_.screenHeight = e.application.screenHeight;
    // Taken before the run writes to the save; Finish does not take it again, so a replay starts
    // from this state.
    replay_.store = e.store().Entries();
    auto& recorder = e.GetService<engine::InputRecorder>();
    recorder.KeepOut(engine::KeyCode::F11);
    recorder.KeepOut(engine::KeyCode::F12);
    started_ = true;
}

bool Recording::Finish(engine::Engine& e, std::string& error) {
    const auto& recorder = e.GetService<engine::InputRecorder>();
    replay_.inputs = recorder.inputs();
    replay_.frames = recorder.frames();
    // The hash must belong to the last recorded frame: the engine may not be stepped or changed
    // between that frame and this call.
    replay_.finalState = GameStateHash(e);
    const std::string text = engine::WriteReplay(replay_);
    // A whole new file or none: written aside, then moved over the old one.
    const std::string aside = path_ + ".tmp" + std::to_string(getpid());
    std::error_code ec;
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the test makes a full disk show here; the stream's destructor would
        // report nothing. The block closes the file before it is renamed.
        out.flush();
        if (!out) {
            fs::remove(aside, ec);
            error = fmt::format("cannot write the replay {}: the file cannot be written", path_);
            return false;
        }
    }
    // The aside file lies in the same folder, so the rename stays within one file system and
    // replaces the old file in one step.
    fs::rename(aside, path_, ec);
    if (ec) {
        fs::remove(aside, ec);
        error = fmt::format("cannot write the replay {}: {}", path_, ec.message());
        return false;
    }
    return true;
}

void StartReplay(engine::Engine& e, const engine::Replay& replay) {
    e.application.screenWidth = replay.screenWidth;
    e.application.screenHeight = replay.screenHeight;
    auto store = std::make_unique<engine::MemoryStore>();
    for (const auto& [key, value] : replay.store) {
        // A batch of one passes the value on with its type, with no need to choose between SetInt,
        // SetFloat and SetString.
        const engine::StoreEntry entry{key, value};
        store->SetBatch({&entry, 1});
    }
    e.SetStore(std::move(store));
    e.GetService<engine::InputReplayer>().Play(replay.inputs);
}

std::string CheckReplayEnd(engine::Engine& e, const engine::Replay& replay) {
    const int64_t played = e.GetService<engine::InputReplayer>().frame();
    // The count is compared first because the frame number is part of the state hash: a run cut
    // short would differ there too, and this message says why.
    if (played != replay.frames)
        return fmt::format("the replay stopped after {} of its {} frames", played, replay.frames);
    if (GameStateHash(e) != replay.finalState)
        return fmt::format(
            "the replay drifted: after its {} frames the game is not in the state it was recorded "
            "in",
            replay.frames);
    return {};
}

}  // namespace fanus::app
