#pragma once
// The app-events connection: the first FB_Manager of a run starts the SDK (or reports the app as
// active when it is started already) and survives scene loads; any later one removes its object.
// While the SDK's own screens cover the game, the game's time stands still.
#include <string>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::SDK {

class FB_Manager : public engine::Component {
public:
    static void Reflect(engine::Reflector<FB_Manager>& r);

    // The live manager of the current engine, or empty.
    static engine::Ref<FB_Manager> instance();

    void Init();
    void InitCallback();
    // The SDK's hide callback: time scale 1 when the game is shown again, 0 while it is covered.
    void OnHideUnity(bool isGameShown);
    // One app event named header, with {"header": header, "label": label}; before the SDK is
    // started the event is dropped and the start is asked for again.
    static void SendFacebookEvent(const std::string& header, const std::string& label);

    void OnCreate() override;

private:
    static size_t Slot();
};

}  // namespace TamselTemplate::SDK
