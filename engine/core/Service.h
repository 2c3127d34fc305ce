#pragma once
// An engine-owned subsystem (physics, input, tweens, camera brain, renderer...). Services are made
// on first request with Engine::GetService<S>(), live until the engine is destroyed, and are called
// in the frame phases below in the order they were made.
namespace engine {

class Engine;
class SceneObject;

class Service {
public:
    explicit Service(Engine& e) : engine_(e) {}
    virtual ~Service() = default;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    virtual void OnInput() {}
    // Once per fixed step, after FixedUpdate.
    virtual void OnFixedStep(float /*dt*/) {}
    virtual void OnInputNotify() {}
    virtual void OnTweens() {}
    virtual void OnLateTick() {}
    // Before the components' OnGUI of this frame.
    virtual void OnBeginOverlay() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    // Called before an object's components get their destruction calls.
    virtual void OnObjectDestroyed(SceneObject&) {}
    virtual void OnLayerChanged(SceneObject&) {}
    // When an object's activity in the hierarchy changes, after the enable/disable calls.
    virtual void OnActiveChanged(SceneObject&) {}

    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace engine
