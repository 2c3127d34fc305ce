/*
 * Declares the relay component and the list of events it can follow; the chosen EventType decides
 * which controller event ends up invoking Event.
 */
#pragma once
// Relays one game-state event of the game controller to listeners wired in the scene data.
#include "engine/core/Component.h"
#include "engine/data/DesignerEvent.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Controllers {
class GameController;
}

enum class EventTypes {
    OnGameStarted = 0,
    OnGameWin = 1,
    OnGameLost = 2,
    OnGameRestarted = 3,
    OnNewLevelLoaded = 4,
    OnLevelChanged = 5,
    OnMoneyChanged = 6
};
// Names the same enumerators as the enum above, so an added event has to go into both lists and
// into the switch in Subscribe.
ENGINE_ENUM(EventTypes, OnGameStarted, OnGameWin, OnGameLost, OnGameRestarted, OnNewLevelLoaded,
            OnLevelChanged, OnMoneyChanged)

class EventListener : public engine::Component {
public:
    static void Reflect(engine::Reflector<EventListener>& r);
    EventTypes EventType = EventTypes::OnGameStarted;
    engine::DesignerEvent<> Event;

    void Start() override;

private:
    void Relay() { Event.Invoke(); }
    void RelayDropping(int) { Event.Invoke(); }
    void Subscribe();

    engine::Ref<TamselTemplate::Controllers::GameController> gameController_;
};
