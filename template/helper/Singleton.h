#pragma once
// One reachable instance per manager type T (T derives from Singleton<T>). The slot lives in the
// engine context, holds a plain pointer (a read per call) and is emptied by the engine when its
// holder is destroyed.
#include "engine/core/Engine.h"

namespace TamselTemplate::Helper {

template <class T>
class Singleton : public engine::Component {
public:
    // The slot, or the first active T found in the scene when the slot is empty (may be empty).
    static engine::Ref<T> Instance() {
        engine::Engine& e = engine::Engine::Current();
        engine::Component* held = e.SingletonAt(Slot());
        if (held == nullptr) {
            T* found = e.FindObjectOfType<T>();
            if (found != nullptr) e.SetSingleton(Slot(), found);
            return engine::Ref<T>(found);
        }
        return engine::Ref<T>(static_cast<T*>(held));
    }

    // The slot as it is; warns when empty. Never searches or creates.
    static engine::Ref<T> Request() {
        engine::Component* held = engine::Engine::Current().SingletonAt(Slot());
        if (held == nullptr) {
            engine::Log::Warning("There is no instance of " + engine::TypeNameOf<T>() +
                                 " in the scene");
        }
        return engine::Ref<T>(static_cast<T*>(held));
    }

    // The slot, filled with a T on a new empty object when empty.
    static engine::Ref<T> ForceRequest() {
        engine::Engine& e = engine::Engine::Current();
        engine::Component* held = e.SingletonAt(Slot());
        if (held == nullptr) {
            T& t = e.CreateObject().AddComponent<T>();
            // Adding T ran its claim already when the object is active; make sure of the slot.
            e.SetSingleton(Slot(), &t);
            held = &t;
        }
        return engine::Ref<T>(static_cast<T*>(held));
    }

    // The claim, before any OnCreate of T: the first instance to be created owns the slot; a
    // later one removes its whole object, and T's OnCreate never runs for it.
    void OnPreCreate() final {
        engine::Component* held = engine().SingletonAt(Slot());
        if (held == nullptr) {
            engine().SetSingleton(Slot(), this);
        } else if (held != this) {
            engine().DestroyImmediate(sceneObject());
        }
    }

protected:
    Singleton() {
        static_assert(std::is_base_of_v<Singleton<T>, T>, "T must derive from Singleton<T>");
    }

private:
    static size_t Slot() {
        static const size_t slot = engine::Engine::NewSingletonSlot();
        return slot;
    }
};

}  // namespace TamselTemplate::Helper
