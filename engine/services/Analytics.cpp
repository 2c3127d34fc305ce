/*
 * Turns the game's analytics calls into timed records and passes them to a replaceable backend.
 * The static functions at the end build a record or JSON arguments and hand them to the current
 * engine's service, which stamps the time and writes. The service's frame hooks do the rest: input
 * time answers pending AppEvents initialisations, the end of a frame logs backend errors, and a
 * pause or a quit asks for a flush.
 */
#include "engine/services/Analytics.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/storage/SqliteStore.h"

namespace engine {

namespace {
AnalyticsService& Current() {
    return Engine::Current().GetService<AnalyticsService>();
}
}  // namespace

AnalyticsService::AnalyticsService(Engine& e) : Service(e, ServiceOrder::Analytics) {}

// With no backend nothing was ever sent, so there is nothing to flush. What is still buffered
// after the flush has no later chance to be written, hence the count in the log.
AnalyticsService::~AnalyticsService() {
    if (!backend_) return;
    backend_->Flush();
    ReportErrors();
    if (size_t left = backend_->buffered(); left > 0)
        Log::Error("Analytics: {} calls could not be written and are lost", left);
}

// Callers check backend_ first; going through backend() here would create the file backend merely
// to ask it for errors.
void AnalyticsService::ReportErrors() {
    std::string error = backend_->TakeError();
    if (!error.empty()) Log::Error("Analytics: {}", error);
}

void AnalyticsService::OnApplicationPause(bool paused) {
    if (paused && backend_) backend_->RequestFlush();
}

AnalyticsBackend& AnalyticsService::backend() {
    // Made on first use, so a test that installs a recorder first never touches the disk.
    if (!backend_)
        backend_ = std::make_unique<JsonLinesAnalytics>(UserDataFolder() / "analytics.jsonl");
    return *backend_;
}

// Replaces and destroys any earlier backend. The service owns the recorder, so the reference ends
// with the service or with the next Record.
RecordingAnalytics& AnalyticsService::Record() {
    auto r = std::make_unique<RecordingAnalytics>();
    RecordingAnalytics& ref = *r;
    backend_ = std::move(r);
    return ref;
}

// Time is in real seconds since the engine's start. Null arguments become an empty object, so a
// call without any still carries {}.
void AnalyticsService::Send(std::string_view service, std::string_view call, nlohmann::json args) {
    AnalyticsCall c;
    c.time = engine().RealNow() - engine().time.realStart;
    c.service = std::string(service);
    c.call = std::string(call);
    c.args = args.is_null() ? nlohmann::json::object() : std::move(args);
    backend().Write(c);
}

void AnalyticsService::Send(FlatAnalyticsCall call) {
    call.time = engine().RealNow() - engine().time.realStart;
    backend().WriteFlat(call);
}

// An empty onHide keeps the callback of an earlier Init. Each Init queues its own completion
// callback, and a repeat before the answer moves the wait to the newer frame.
void AnalyticsService::AppEventsInit(std::function<void()> onInitComplete,
                                     std::function<void(bool)> onHide) {
    Send("appEvents", "Init");
    if (onHide) onHide_ = std::move(onHide);
    pendingInit_.push_back(std::move(onInitComplete));
    initFrame_ = engine().time.frameCount;
}

void AnalyticsService::AppEventsShowGame(bool isGameShown) {
    if (!onHide_) return;
    // Works on a copy, because the callback may call Init again and replace onHide_ while it is
    // still running.
    auto hide = onHide_;
    engine().SafeCall(nullptr, "AppEvents hide callback", [&] { hide(isGameShown); });
}

void AnalyticsService::OnInput() {
    // The answer never comes in the frame of the request: an Init in frame 10 is answered from
    // frame 11 on, as a caller of an asynchronous start expects.
    if (pendingInit_.empty() || engine().time.frameCount <= initFrame_) return;
    appInitialized_ = !appInitFails_;
    // The queue is emptied before any callback runs, so an Init made inside one joins a fresh
    // queue for a later frame and does not disturb this loop. The initialised state is already
    // set, so callbacks can read it.
    auto callbacks = std::move(pendingInit_);
    pendingInit_.clear();
    for (auto& cb : callbacks) {
        if (cb) engine().SafeCall(nullptr, "AppEvents init callback", [&] { cb(); });
    }
}

void AnalyticsService::OnEndOfFrame() {
    if (!backend_) return;
    // The flag limits this to one direct flush, however many frames still run after the quit
    // request; calls sent later are left to the destructor's flush.
    if (Application::quitRequested() && !flushedForQuit_) {
        flushedForQuit_ = true;
        backend_->Flush();
    }
    ReportErrors();
}

namespace {
FlatAnalyticsCall AnalyticsCallOf(std::string_view call) {
    FlatAnalyticsCall c;
    c.service = "analytics";
    c.call = call;
    return c;
}
}  // namespace

void Analytics::LevelStarted(int levelNumber) {
    FlatAnalyticsCall c = AnalyticsCallOf("LevelStarted");
    c.args = FlatAnalyticsCall::Args::Level;
    c.level = levelNumber;
    Current().Send(c);
}
void Analytics::GameplayStarted() {
    Current().Send(AnalyticsCallOf("GameplayStarted"));
}
void Analytics::LevelCompleted() {
    Current().Send(AnalyticsCallOf("LevelCompleted"));
}
void Analytics::LevelFailed() {
    Current().Send(AnalyticsCallOf("LevelFailed"));
}
void Analytics::DesignEvent(std::string_view name, float value) {
    FlatAnalyticsCall c = AnalyticsCallOf("DesignEvent");
    c.args = FlatAnalyticsCall::Args::Design;
    c.value = value;
    // A name too long for the record takes the general way.
    if (!c.SetName(name)) {
        Current().Send("analytics", "DesignEvent", {{"name", name}, {"value", value}});
        return;
    }
    Current().Send(c);
}

bool AppEvents::IsInitialized() {
    return Current().appEventsInitialized();
}
void AppEvents::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    Current().AppEventsInit(std::move(onInitComplete), std::move(onHideUnity));
}
void AppEvents::ActivateApp() {
    Current().Send("appEvents", "ActivateApp");
}
void AppEvents::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                            const std::map<std::string, std::string>& parameters) {
    // A missing valueToSum is written as null, so the record has the same three keys with or
    // without a value.
    nlohmann::json args = {
        {"name", name},
        {"valueToSum", valueToSum ? nlohmann::json(*valueToSum) : nlohmann::json()},
        {"parameters", parameters}};
    Current().Send("appEvents", "LogAppEvent", std::move(args));
}

void SecondAnalytics::Initialize() {
    Current().Send("secondAnalytics", "Initialize");
}

}  // namespace engine
