#pragma once
// The three analytics connections of the game, modelled as one engine service that forwards every
// call, in order, to a backend. The static classes reach the current engine's service.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Service.h"
#include "engine/services/AnalyticsBackend.h"

namespace engine {

class AnalyticsService : public Service {
public:
    explicit AnalyticsService(Engine& e);
    // Writes what the backend still buffers and reports a failure to do so.
    ~AnalyticsService() override;

    // The service owns the backend. The default is the JSON-lines file "analytics.jsonl" in the
    // user data folder; tests install a recorder.
    void SetBackend(std::unique_ptr<AnalyticsBackend> backend) { backend_ = std::move(backend); }
    AnalyticsBackend& backend();
    RecordingAnalytics& Record();
    void Send(std::string_view service, std::string_view call, nlohmann::json args = {});
    // The same for a call of a fixed shape (its service and call texts must outlive it), which
    // reaches the backend without the heap; its time is set here.
    void Send(FlatAnalyticsCall call);

    // App-events initialisation completes in the input phase of the next frame; when made to
    // fail, the completion callback still runs and the SDK stays uninitialised.
    void SetAppEventsInitFails(bool fails) { appInitFails_ = fails; }
    bool appEventsInitialized() const { return appInitialized_; }
    void AppEventsInit(std::function<void()> onInitComplete, std::function<void(bool)> onHide);
    // What the SDK does when its own screens cover (false) or uncover (true) the game.
    void AppEventsShowGame(bool isGameShown);

    // The window calls this when the game is paused or loses focus (true) and resumes (false):
    // a pause starts writing the buffered calls, as the game may not come back.
    void OnApplicationPause(bool paused);

    void OnInput() override;
    // Reports backend problems; on a quit request, waits for the buffered calls to be written.
    void OnEndOfFrame() override;

private:
    void ReportErrors();

    std::unique_ptr<AnalyticsBackend> backend_;
    std::vector<std::function<void()>> pendingInit_;
    std::function<void(bool)> onHide_;
    int64_t initFrame_ = -1;
    bool appInitFails_ = false;
    bool appInitialized_ = false;
    bool flushedForQuit_ = false;
};

// The publisher's analytics SDK.
class Analytics {
public:
    static void LevelStarted(int levelNumber);
    static void GameplayStarted();
    static void LevelCompleted();
    static void LevelFailed();
    static void DesignEvent(std::string_view name, float value);
};

// The social network's app-events SDK.
class AppEvents {
public:
    static bool IsInitialized();
    // onInitComplete runs on a later frame, whether or not initialisation succeeded.
    static void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity);
    static void ActivateApp();
    static void LogAppEvent(std::string_view name, std::optional<float> valueToSum = std::nullopt,
                            const std::map<std::string, std::string>& parameters = {});
};

// The second analytics service.
class SecondAnalytics {
public:
    static void Initialize();
};

}  // namespace engine
