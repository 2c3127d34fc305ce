/*
 * Initializes the second analytics service when the component starts; it holds no state and
 * reflects no fields.
 */
#include "template/sdk/GA_Manager.h"

#include "engine/data/Reflect.h"
#include "engine/services/Analytics.h"

namespace TamselTemplate::SDK {

void GA_Manager::Start() {
    engine::SecondAnalytics::Initialize();
}

void GA_Manager::Reflect(engine::Reflector<GA_Manager>& r) {
    (void)r;
}

}  // namespace TamselTemplate::SDK

ENGINE_REFLECT(TamselTemplate::SDK::GA_Manager)
