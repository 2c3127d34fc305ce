/*
 * Registers one manager in an engine singleton slot and runs the app-events SDK through it.
 * OnCreate claims the slot and calls Init, which either reports the app as active or starts the
 * SDK with two callbacks. SendFacebookEvent is static and finds the manager through the same slot
 * when a start is still needed.
 */
#include "template/sdk/FB_Manager.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/services/Analytics.h"

namespace TamselTemplate::SDK {

size_t FB_Manager::Slot() {
    // The slot number is drawn once, at the first call, and then shared by each lookup and
    // registration.
    static const size_t slot = engine::Engine::NewSingletonSlot();
    return slot;
}

engine::Ref<FB_Manager> FB_Manager::instance() {
    return engine::Ref<FB_Manager>(
        static_cast<FB_Manager*>(engine::Engine::Current().SingletonAt(Slot())));
}

void FB_Manager::OnCreate() {
    if (engine::Component* held = engine().SingletonAt(Slot()); held != nullptr && held != this) {
        // The return keeps a second manager from taking over the slot or starting the SDK again.
        engine().DestroyImmediate(sceneObject());
        return;
    }
    engine().SetSingleton(Slot(), this);
    engine::KeepAcrossLoads(sceneObject());
    Init();
}

void FB_Manager::Init() {
    if (engine::AppEvents::IsInitialized()) {
        engine::AppEvents::ActivateApp();
        return;
    }
    // The SDK may call back after this manager is gone: the callbacks hold it by reference.
    engine::Ref<FB_Manager> self(this);
    engine::AppEvents::Init(
        [self] {
            if (self) self->InitCallback();
        },
        [self](bool isGameShown) {
            if (self) self->OnHideUnity(isGameShown);
        });
}

void FB_Manager::InitCallback() {
    // The callback does not by itself mean success, so the state is asked for before the app is
    // reported as active.
    if (engine::AppEvents::IsInitialized()) {
        engine::AppEvents::ActivateApp();
    } else {
        engine::Log::Info("Failed to Initialize the Facebook SDK");
    }
}

void FB_Manager::OnHideUnity(bool isGameShown) {
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void FB_Manager::SendFacebookEvent(const std::string& header, const std::string& label) {
    if (!engine::AppEvents::IsInitialized()) {
        if (engine::Ref<FB_Manager> m = instance()) m->Init();
        return;
    }
    engine::AppEvents::LogAppEvent(header, std::nullopt, {{"header", header}, {"label", label}});
}

void FB_Manager::Reflect(engine::Reflector<FB_Manager>& r) {
    (void)r;
}

}  // namespace TamselTemplate::SDK

ENGINE_REFLECT(TamselTemplate::SDK::FB_Manager)
