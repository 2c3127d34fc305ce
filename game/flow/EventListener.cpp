/*
 * Turns one chosen game controller event into a call of the Event wired in the scene data. Start
 * looks the controller up once, and without one the listener stays unsubscribed. Subscribe then
 * maps EventType to the controller's event and picks the relay whose signature fits it.
 */
#include "game/flow/EventListener.h"

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

using TamselTemplate::Controllers::GameController;

void EventListener::Start() {
    gameController_ = GameController::Instance();
    if (gameController_) Subscribe();
}

// The subscriptions end with this component: no removal on destruction is needed.
void EventListener::Subscribe() {
    GameController& gc = *gameController_;
    auto plain = [&](engine::Event<>& e) { e.Subscribe(this, &EventListener::Relay); };
    // Level and money changes carry an int, which this relay discards because Event takes no
    // argument.
    auto withInt = [&](engine::Event<int>& e) { e.Subscribe(this, &EventListener::RelayDropping); };
    // EventType is read only here, so changing it after Start does not move the subscription.
    switch (EventType) {
        case EventTypes::OnGameStarted:
            plain(gc.OnGameStarted);
            return;
        case EventTypes::OnGameWin:
            plain(gc.OnGameWin);
            return;
        case EventTypes::OnGameLost:
            plain(gc.OnGameLost);
            return;
        case EventTypes::OnGameRestarted:
            plain(gc.OnGameRestarted);
            return;
        case EventTypes::OnNewLevelLoaded:
            plain(gc.OnNewLevelLoaded);
            return;
        case EventTypes::OnLevelChanged:
            withInt(gc.OnLevelChanged);
            return;
        case EventTypes::OnMoneyChanged:
            withInt(gc.OnMoneyChanged);
            return;
    }
    // A value outside the table relays nothing.
}

void EventListener::Reflect(engine::Reflector<EventListener>& r) {
    r.Field("EventType", &EventListener::EventType);
    r.Field("Event", &EventListener::Event);
}

ENGINE_REFLECT(EventListener)
