#pragma once
// An engine-owned subsystem (physics, input, tweens, camera brain, renderer...). Services are made
// on first request with Engine::GetService<S>() and live until the engine is destroyed. In every
// frame phase and notification they are called in the order of their ServiceOrder, whatever the
// order they were made in; one made while services are being called joins from the next call.
namespace engine {

class Engine;
class SceneObject;

// Where each service stands in the phases, lowest first. Each service has its own value.
enum class ServiceOrder : int {
    Replay = 90,    // a replay's inputs of this frame, in place of the live ones
    Record = 95,    // the recording of this frame's inputs
    Keys = 100,     // key states from this frame's key events
    Touch = 110,    // fingers from this frame's touch events
    UI = 200,       // the clicks of those fingers; its hit tests, which Touch asks, refresh lazily
    Overlay = 210,  // the immediate-mode pass: opened before OnGUI, closed before drawing
    Physics = 300,
    Tweens = 400,
    Pool = 500,    // delayed despawns, before the camera looks at where things are
    Camera = 510,  // the brain blends its rigs once everything has moved
    Scenes = 600,
    Assets = 610,
    Audio = 700,  // voices advance at the frame's start; changes reach the output at its end
    Haptics = 800,
    Analytics = 810,  // app-event start-up callbacks early in the frame; flushing at its end
    Render = 900,     // the render model and the gizmos, read by the window's drawing
    Gizmos = 910,
    Window = 920,  // draws last, after the overlay pass has closed
};

class Service {
public:
    Service(Engine& e, ServiceOrder order) : engine_(e), order_(order) {}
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
    ServiceOrder order() const { return order_; }

private:
    Engine& engine_;
    ServiceOrder order_;
};

}  // namespace engine
