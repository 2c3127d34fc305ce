/*
 * Checks analytics calls from the static entry points down to the lines on disk. The first tests
 * put a recording backend into an engine and compare what reaches it with the calls made. The file
 * tests, apart from the one on fixed calls, drive the JSON-lines backend directly: calls gather in
 * its buffer, a flush or a full batch writes them, and the checks read the file, the buffered
 * count and the error text. The last tests run an engine whose user data folder is pointed at the
 * test's own folder. Each test builds its Engine before making static calls, which end up in that
 * engine's service.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "bench/CountingNew.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/services/Analytics.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The calls a level makes, in order, as they reach the backend.
void PlayALevel() {
    SecondAnalytics::Initialize();
    AppEvents::ActivateApp();
    Analytics::LevelStarted(3);
    Analytics::GameplayStarted();
    Analytics::DesignEvent("money:collected", 12.5f);
    AppEvents::LogAppEvent("level_complete", 3.0f, {{"level", "3"}, {"result", "win"}});
    AppEvents::LogAppEvent("tutorial_done");
    Analytics::LevelCompleted();
    Analytics::LevelFailed();
}

// Row i belongs to the i-th call of PlayALevel, so a call added there needs a row at the same
// place. The arguments are compared as parsed JSON, so spacing and key order do not matter here. A
// LogAppEvent without a value or parameters still carries both keys, as null and {}.
const char* const kLevelCalls[][3] = {
    {"secondAnalytics", "Initialize", "{}"},
    {"appEvents", "ActivateApp", "{}"},
    {"analytics", "LevelStarted", R"({"level":3})"},
    {"analytics", "GameplayStarted", "{}"},
    {"analytics", "DesignEvent", R"({"name":"money:collected","value":12.5})"},
    {"appEvents", "LogAppEvent",
     R"({"name":"level_complete","parameters":{"level":"3","result":"win"},"valueToSum":3.0})"},
    {"appEvents", "LogAppEvent", R"({"name":"tutorial_done","parameters":{},"valueToSum":null})"},
    {"analytics", "LevelCompleted", "{}"},
    {"analytics", "LevelFailed", "{}"},
};

TEST(AnalyticsTest, EveryCallReachesTheRecorderInOrderWithItsArguments) {
    Engine e(EngineOptions{.consoleLog = false});
    auto clock = std::make_unique<ManualClock>();
    // Taken before the move below: the engine owns the clock from then on, and the test still has
    // to advance it.
    ManualClock& time = *clock;
    e.SetClock(std::move(clock));
    RecordingAnalytics& rec = e.GetService<AnalyticsService>().Record();
    // Call times count from the engine's real start, so this is the time expected for a call made
    // now; those after the Advance get 1.5 more.
    const double start = e.RealNow() - e.time.realStart;
    Analytics::LevelStarted(1);
    time.Advance(1.5);
    PlayALevel();

    // One more than the table for the LevelStarted(1) above. It is an ASSERT because the loop
    // indexes calls by the table's length.
    ASSERT_EQ(rec.calls.size(), 1 + std::size(kLevelCalls));
    EXPECT_DOUBLE_EQ(rec.calls[0].time, start);
    for (size_t i = 0; i < std::size(kLevelCalls); ++i) {
        SCOPED_TRACE(i);
        const AnalyticsCall& c = rec.calls[i + 1];
        EXPECT_EQ(c.service, kLevelCalls[i][0]);
        EXPECT_EQ(c.call, kLevelCalls[i][1]);
        EXPECT_EQ(c.args, json::parse(kLevelCalls[i][2]));
        EXPECT_DOUBLE_EQ(c.time, start + 1.5);
    }
}

TEST(AnalyticsTest, AppEventsInitialiseOnALaterFrameOrFailAndStillCallBack) {
    // Both outcomes run the same steps: a failed initialisation still calls back once, and only
    // IsInitialized tells the two apart.
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        Engine e(EngineOptions{.consoleLog = false});
        AnalyticsService& service = e.GetService<AnalyticsService>();
        RecordingAnalytics& rec = service.Record();
        service.SetAppEventsInitFails(fails);
        int completed = 0;
        std::vector<bool> shown;
        AppEvents::Init([&] { ++completed; }, [&](bool s) { shown.push_back(s); });
        EXPECT_FALSE(AppEvents::IsInitialized());
        EXPECT_EQ(completed, 0);  // never within the calling frame
        e.Step(0.02);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(AppEvents::IsInitialized(), !fails);
        // A second frame shows that the callback runs once and not on every step.
        e.Step(0.02);
        EXPECT_EQ(completed, 1);
        service.AppEventsShowGame(false);
        service.AppEventsShowGame(true);
        EXPECT_EQ(shown, (std::vector<bool>{false, true}));
        // The Init call alone is recorded; showing and hiding the game goes to the callback
        // without becoming an analytics call.
        ASSERT_EQ(rec.calls.size(), 1u);
        EXPECT_EQ(rec.calls[0].call, "Init");
    }
}

TEST(AnalyticsTest, AThrowingInitCallbackIsLoggedAndTheFrameGoesOn) {
    Engine e(EngineOptions{.consoleLog = false});
    auto& log = e.log.AddSink<RecordingSink>();
    e.GetService<AnalyticsService>().Record();
    bool second = false;
    // Both Inits are pending when Step runs, so the exception from one must be caught per callback
    // for the other to run in the same frame.
    AppEvents::Init([] { throw std::runtime_error("sdk exploded"); }, nullptr);
    AppEvents::Init([&] { second = true; }, nullptr);
    e.Step(0.02);
    EXPECT_TRUE(second);
    EXPECT_TRUE(AppEvents::IsInitialized());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// A fresh folder per test, removed afterwards.
class AnalyticsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep test runs going on at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               (std::string("fanus-analytics-") + info->name() + "-" + std::to_string(::getpid()));
        // Process ids are reused, so a run that ended before TearDown may have left a folder of
        // this name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::vector<json> Lines(const fs::path& file) {
        std::vector<json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            // With false as its last argument, parse returns a discarded value instead of
            // throwing, so a torn line is reported with its text and the reading goes on.
            out.push_back(json::parse(line, nullptr, false));
            EXPECT_FALSE(out.back().is_discarded()) << "torn line: " << line;
        }
        return out;
    }
    // Waits (up to two seconds) for the writer thread to put n whole lines in the file.
    static bool WaitForLines(const fs::path& file, size_t n) {
        for (int tries = 0; tries < 200; ++tries) {
            // The file is opened anew on every try, and one that does not exist yet reads as empty
            // text, so this also waits for its creation.
            std::ifstream in(file);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The number goes into both the time and the value, so a line read back shows which call it
    // was. Lines for 0 to 9 have equal length, which the size limits in the rotation tests rely
    // on.
    static AnalyticsCall Call(int i) {
        AnalyticsCall c;
        c.time = i;
        c.service = "analytics";
        c.call = "DesignEvent";
        c.args = {{"name", "step"}, {"value", i}};
        return c;
    }
    // Never writes on its own within a test: only flushes and destruction write.
    static JsonLinesAnalytics::Options Held() {
        JsonLinesAnalytics::Options o;
        o.batchLines = 1000;
        o.interval = std::chrono::hours(1);
        return o;
    }

    fs::path dir_;
};

TEST_F(AnalyticsFileTest, CallsAreBufferedThenWrittenAsOneJsonObjectALine) {
    const fs::path file = dir_ / "analytics.jsonl";
    JsonLinesAnalytics backend(file, Held());
    for (int i = 0; i < 5; ++i) backend.Write(Call(i));
    EXPECT_EQ(backend.buffered(), 5u);
    // The file is made by the first write, not by the constructor.
    EXPECT_FALSE(fs::exists(file));
    backend.Flush();
    EXPECT_EQ(backend.buffered(), 0u);
    backend.Write(Call(5));
    backend.Flush();
    const std::vector<json> lines = Lines(file);
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i]["time"], i);
        EXPECT_EQ(lines[i]["service"], "analytics");
        EXPECT_EQ(lines[i]["call"], "DesignEvent");
        EXPECT_EQ(lines[i]["args"]["value"], i);
    }
    // Keys in a fixed order, so lines read the same in a text editor.
    EXPECT_EQ(
        JsonLinesAnalytics::ToLine(Call(7)),
        R"({"time":7.0,"service":"analytics","call":"DesignEvent","args":{"name":"step","value":7}})"
        "\n");
    EXPECT_EQ(backend.TakeError(), "");
}

// The file does not grow without bound: past its size it becomes the one old file kept.
TEST_F(AnalyticsFileTest, TheFileIsRotatedAtItsSizeKeepingOneOldFile) {
    const fs::path file = dir_ / "analytics.jsonl";
    const fs::path old = dir_ / "analytics.jsonl.1";
    const size_t lineSize = JsonLinesAnalytics::ToLine(Call(0)).size();
    JsonLinesAnalytics::Options o = Held();
    // Room for exactly three lines. Ten calls in one flush fill the file with 0 to 2, 3 to 5 and 6
    // to 8, each pushed out by the next, so the old file ends with 6 to 8 and the current one
    // holds only 9. Rotation must thus happen in the middle of a batch too.
    o.maxFileBytes = lineSize * 3;
    JsonLinesAnalytics backend(file, o);
    for (int i = 0; i < 10; ++i) backend.Write(Call(i));
    backend.Flush();
    std::vector<json> lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["time"], 9);
    lines = Lines(old);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["time"], 6);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    EXPECT_EQ(names.size(), 2u);
    EXPECT_LE(fs::file_size(file), o.maxFileBytes);
    EXPECT_EQ(backend.TakeError(), "");
}

// Two games on one file (two instances, or a game beside fanus sim) rotate it by turns: neither
// fails to, and both files stay whole lines.
TEST_F(AnalyticsFileTest, TwoProcessesRotatingOneFileBothCarryOn) {
    const fs::path file = dir_ / "analytics.jsonl";
    JsonLinesAnalytics::Options o = Held();
    // Two lines fit while i is below 10. From then on a line is two bytes longer, in its time and
    // its value, and only one fits, so the backends keep rotating under each other.
    o.maxFileBytes = JsonLinesAnalytics::ToLine(Call(0)).size() * 2;
    // Two separate backends in this process play the two games; they have only the file in common.
    JsonLinesAnalytics a(file, o), b(file, o);
    auto write = [](JsonLinesAnalytics& backend) {
        for (int i = 0; i < 400; ++i) {
            backend.Write(Call(i));
            backend.Flush();
        }
    };
    // std::thread copies its arguments, so std::ref is needed to hand the lambda b itself.
    std::thread other(write, std::ref(b));
    write(a);
    other.join();
    EXPECT_EQ(a.TakeError(), "");
    EXPECT_EQ(b.TakeError(), "");
    // How many lines remain is not checked, since each rotation discards the previous old file.
    EXPECT_FALSE(Lines(file).empty());
    EXPECT_FALSE(Lines(dir_ / "analytics.jsonl.1").empty());
}

TEST_F(AnalyticsFileTest, AFullBatchIsWrittenWithoutAFlush) {
    const fs::path file = dir_ / "analytics.jsonl";
    JsonLinesAnalytics::Options o = Held();
    // The interval is still an hour, so only the fourth call, which completes the batch, can set
    // off the write.
    o.batchLines = 4;
    JsonLinesAnalytics backend(file, o);
    for (int i = 0; i < 3; ++i) backend.Write(Call(i));
    EXPECT_EQ(backend.buffered(), 3u);
    backend.Write(Call(3));
    ASSERT_TRUE(WaitForLines(file, 4));
    EXPECT_EQ(backend.buffered(), 0u);
    EXPECT_EQ(Lines(file).size(), 4u);
}

TEST_F(AnalyticsFileTest, AFailedWriteKeepsTheCallsForTheNextAttempt) {
    // A plain file where the folder should be makes the analytics file unwritable.
    const fs::path folder = dir_ / "data";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // backend tries its path.
    std::ofstream(folder) << "not a folder";
    const fs::path file = folder / "analytics.jsonl";
    JsonLinesAnalytics backend(file, Held());
    for (int i = 0; i < 3; ++i) backend.Write(Call(i));
    backend.Flush();
    EXPECT_EQ(backend.buffered(), 3u);
    EXPECT_EQ(backend.TakeError(),
              "cannot write " + file.string() + ": Not a directory (3 calls kept to retry)");
    backend.Write(Call(3));
    backend.Flush();
    // Taking the error above emptied it, and a second failure in the same run does not set it
    // again, though four calls are now waiting.
    EXPECT_EQ(backend.TakeError(), "");  // one report for a run of failures

    // With the plain file gone, the next flush makes the missing folder itself. The kept calls go
    // out ahead of the later one, giving 0 to 3 in order.
    fs::remove(folder);
    backend.Flush();
    const std::vector<json> lines = Lines(file);
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i]["time"], i);
}

TEST_F(AnalyticsFileTest, PastItsBoundTheBufferGivesUpTheOldestCallsAndSaysSo) {
    std::ofstream(dir_ / "data") << "not a folder";
    JsonLinesAnalytics::Options o = Held();
    // Five calls with room for three: 0 and 1 are dropped, and 2, 3 and 4 stay to be written once
    // the path is usable.
    o.maxBufferedLines = 3;
    JsonLinesAnalytics backend(dir_ / "data" / "analytics.jsonl", o);
    for (int i = 0; i < 5; ++i) backend.Write(Call(i));
    EXPECT_EQ(backend.buffered(), 3u);
    backend.Flush();
    EXPECT_NE(backend.TakeError().find("buffer full, 2 oldest calls dropped"), std::string::npos);
    fs::remove(dir_ / "data");
    backend.Flush();
    const std::vector<json> lines = Lines(dir_ / "data" / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["time"], 2);
}

TEST_F(AnalyticsFileTest, AWriteCutShortLeavesNoTornLine) {
    const fs::path file = dir_ / "analytics.jsonl";
    JsonLinesAnalytics backend(file, Held());
    backend.Write(Call(0));
    backend.Flush();
    const auto firstSize = static_cast<rlim_t>(fs::file_size(file));

    // A file size limit just past the first line's end: the next line can only be half written.
    struct sigaction ignore {
    }, before{};
    // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with
    // an error instead, which the backend can handle.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // The 20 bytes hold only the start of the next line. Only the soft limit is lowered, because
    // raising a hard limit again needs privileges.
    tight.rlim_cur = firstSize + 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    backend.Write(Call(1));
    backend.Write(Call(2));
    // The limit and the signal action hold for the whole process, so both are put back straight
    // after this flush, before anything else writes to a file.
    backend.Flush();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &before, nullptr);

    // The part of the line that did get in has been cut off again, so the retry appends at a
    // line's start.
    EXPECT_EQ(fs::file_size(file), firstSize);
    EXPECT_NE(backend.TakeError(), "");
    // Both calls are kept, including the one that was partly written, and the next flush writes
    // them whole.
    EXPECT_EQ(backend.buffered(), 2u);
    backend.Flush();
    const std::vector<json> lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["time"], 2);
}

// The level's calls go to the file as fixed records, made lines by the writer: the lines are
// those of the general way, in the order of the calls, and the frame allocates nothing for them.
TEST_F(AnalyticsFileTest, FixedCallsWriteTheLinesOfTheGeneralWayWithoutTheHeap) {
    const fs::path file = dir_ / "analytics.jsonl";
    Engine e(EngineOptions{.consoleLog = false});
    // This clock is never advanced, so both forms of a call get the same time and their lines can
    // be compared as whole strings.
    e.SetClock(std::make_unique<ManualClock>());
    AnalyticsService& service = e.GetService<AnalyticsService>();
    service.SetBackend(std::make_unique<JsonLinesAnalytics>(file, Held()));
    // One character more than the fixed record has room for, so that the long name is shown to
    // come out uncut as well.
    const std::string longName(FlatAnalyticsCall::kNameRoom + 1, 'n');
    struct Case {
        std::function<void()> fixed;
        nlohmann::json args;
        const char* call;
    };
    const Case cases[] = {
        {[] { Analytics::LevelStarted(11); }, {{"level", 11}}, "LevelStarted"},
        {[] { Analytics::GameplayStarted(); }, {}, "GameplayStarted"},
        {[] { Analytics::DesignEvent("money:collected", 0.1f); },
         {{"name", "money:collected"}, {"value", 0.1f}},
         "DesignEvent"},
        {[] { Analytics::DesignEvent("door \"3\"\tcaf\xc3\xa9 \xff", -2.5e-7f); },
         {{"name", "door \"3\"\tcaf\xc3\xa9 \xff"}, {"value", -2.5e-7f}},
         "DesignEvent"},
        {[&] { Analytics::DesignEvent(longName, 3.0f); },
         {{"name", longName}, {"value", 3.0f}},
         "DesignEvent"},
        {[] { Analytics::LevelCompleted(); }, {}, "LevelCompleted"},
        {[] { Analytics::LevelFailed(); }, {}, "LevelFailed"},
    };
    for (const Case& c : cases) {
        c.fixed();
        service.Send("analytics", c.call, c.args);
    }
    // Counting starts after the cases, as the general way may allocate. The 14 calls before and
    // the 100 here stay below the batch of 1000, so the count covers buffering alone.
    const size_t before = bench::gAllocations;
    for (int i = 0; i < 100; ++i) Analytics::DesignEvent("money:collected", float(i));
    EXPECT_EQ(bench::gAllocations - before, 0u);
    service.backend().Flush();

    // Read as raw text and not through Lines, because key order, number format and escapes have to
    // match too, and parsing would hide such differences.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2 * std::size(cases) + 100);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].call);
        EXPECT_EQ(lines[2 * i], lines[2 * i + 1]);
        EXPECT_NE(lines[2 * i].find(cases[i].call), std::string::npos);
    }
    EXPECT_EQ(lines.back(), R"({"time":0.0,"service":"analytics","call":"DesignEvent",)"
                            R"("args":{"name":"money:collected","value":99.0}})");
}

// The service's own backend: the user data folder's analytics.jsonl, flushed on pause, on a quit
// request and when the engine goes.
class AnalyticsServiceFileTest : public AnalyticsFileTest {
protected:
    void SetUp() override {
        // The base class has to run first, as it makes the folder that the variable is pointed at.
        AnalyticsFileTest::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied at once, since setenv may invalidate the pointer from getenv. An empty optional
        // means the variable was not set, so TearDown removes it instead of setting it to an empty
        // text.
        oldXdg_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        file_ = dir_ / "fanus-run" / "analytics.jsonl";
    }
    void TearDown() override {
        if (oldXdg_)
            ::setenv("XDG_DATA_HOME", oldXdg_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        AnalyticsFileTest::TearDown();
    }
    std::optional<std::string> oldXdg_;
    fs::path file_;
};

TEST_F(AnalyticsServiceFileTest, ThePlayedLevelIsInTheUserDataFileWhenTheEngineGoes) {
    {
        // The inner scope destroys the engine before the file is read; the write under test is the
        // one made on destruction.
        Engine e(EngineOptions{.consoleLog = false});
        PlayALevel();
        e.Step(0.02);
    }
    const std::vector<json> lines = Lines(file_);
    ASSERT_EQ(lines.size(), std::size(kLevelCalls));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["service"], kLevelCalls[i][0]);
        EXPECT_EQ(lines[i]["call"], kLevelCalls[i][1]);
        EXPECT_EQ(lines[i]["args"], json::parse(kLevelCalls[i][2]));
    }
}

TEST_F(AnalyticsServiceFileTest, PauseAndQuitWriteTheBufferedCalls) {
    Engine e(EngineOptions{.consoleLog = false});
    AnalyticsService& service = e.GetService<AnalyticsService>();
    Analytics::LevelStarted(1);
    service.OnApplicationPause(true);
    // The write set off by a pause may still be under way when the call returns, so the test waits
    // for it. After a quit the file is read straight after the Step, so that write has to be
    // finished within the frame.
    ASSERT_TRUE(WaitForLines(file_, 1));
    EXPECT_EQ(Lines(file_).size(), 1u);

    Analytics::LevelFailed();
    Application::Quit();
    e.Step(0.02);  // the quit request is seen at the end of the frame
    EXPECT_EQ(Lines(file_).size(), 2u);
}

TEST_F(AnalyticsServiceFileTest, AnUnwritableFileIsOneErrorLineAndTheGameGoesOn) {
    fs::create_directories(dir_ / "fanus-run");
    // Opening a folder for writing fails on every attempt, so the call stays in the buffer through
    // the quit.
    fs::create_directories(file_);  // a folder in the file's place
    Engine e(EngineOptions{.consoleLog = false});
    auto& log = e.log.AddSink<RecordingSink>();
    Analytics::LevelStarted(1);
    Application::Quit();
    e.Step(0.02);
    // One more frame with the call still unwritten must not add a second error line.
    e.Step(0.02);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Analytics: cannot write " + file_.string() +
                                                  ": Is a directory (1 calls kept to retry)"));
}

}  // namespace
}  // namespace engine
