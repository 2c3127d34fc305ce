#pragma once
// One reachable instance per manager type T (T derives from Singleton<T>). The slot lives in the
// engine context and is empty when it holds nothing or a destroyed component.
#include <typeindex>

#include "engine/core/Engine.h"

namespace TamselTemplate::Helper {

template <class T>
class Singleton : public engine::Component {
public:
    // The slot, or the first active T found in the scene when the slot is empty (may be empty).
    static engine::Ref<T> Instance() {
        engine::Handle& slot = Slot();
        if (!engine::detail::Resolve(slot)) {
            T* found = engine::Engine::Current().FindObjectOfType<T>();
            slot = found ? static_cast<engine::Object*>(found)->handle() : engine::Handle{};
        }
        return engine::Ref<T>::FromHandle(slot);
    }

    // The slot as it is; warns when empty. Never searches or creates.
    static engine::Ref<T> Request() {
        engine::Handle& slot = Slot();
        if (!engine::detail::Resolve(slot)) {
            engine::Log::Warning("There is no instance of " + engine::TypeNameOf<T>() +
                                 " in the scene");
        }
        return engine::Ref<T>::FromHandle(slot);
    }

    // The slot, filled with a T on a new empty object when empty.
    static engine::Ref<T> ForceRequest() {
        engine::Handle& slot = Slot();
        if (!engine::detail::Resolve(slot)) {
            engine::SceneObject& obj = engine::Engine::Current().CreateObject();
            T& t = obj.AddComponent<T>();
            // Adding T ran its claim already when the object is active; make sure of the slot.
            slot = static_cast<engine::Object&>(t).handle();
        }
        return engine::Ref<T>::FromHandle(slot);
    }

    // The first instance to be created owns the slot; a later one removes its whole object.
    void OnCreate() override {
        engine::Handle& slot = Slot();
        engine::Object* held = engine::detail::Resolve(slot);
        if (held == nullptr) {
            slot = handle();
        } else if (held != static_cast<engine::Object*>(this)) {
            engine().DestroyImmediate(sceneObject());
        }
    }

protected:
    Singleton() {
        static_assert(std::is_base_of_v<Singleton<T>, T>, "T must derive from Singleton<T>");
    }

private:
    static engine::Handle& Slot() { return engine::Engine::Current().SingletonSlot(typeid(T)); }
};

}  // namespace TamselTemplate::Helper
