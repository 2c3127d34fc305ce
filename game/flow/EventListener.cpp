#include "game/flow/EventListener.h"

#include "template/controllers/GameController.h"

using TamselTemplate::Controllers::GameController;

void EventListener::Start() {
    gameController_ = GameController::Instance();
    if (gameController_) subscribed_ = Subscribe(true);
}

void EventListener::OnDestroy() {
    if (subscribed_ && gameController_) Subscribe(false);
}

bool EventListener::Subscribe(bool add) {
    GameController& gc = *gameController_;
    auto plain = [&](engine::Event<>& e) {
        if (add) {
            e.Subscribe(this, &EventListener::Relay);
        } else {
            e.Unsubscribe(this, &EventListener::Relay);
        }
        return true;
    };
    auto withInt = [&](engine::Event<int>& e) {
        if (add) {
            e.Subscribe(this, &EventListener::RelayDropping);
        } else {
            e.Unsubscribe(this, &EventListener::RelayDropping);
        }
        return true;
    };
    switch (EventType) {
        case EventTypes::OnGameStarted:
            return plain(gc.OnGameStarted);
        case EventTypes::OnGameWin:
            return plain(gc.OnGameWin);
        case EventTypes::OnGameLost:
            return plain(gc.OnGameLost);
        case EventTypes::OnGameRestarted:
            return plain(gc.OnGameRestarted);
        case EventTypes::OnNewLevelLoaded:
            return plain(gc.OnNewLevelLoaded);
        case EventTypes::OnLevelChanged:
            return withInt(gc.OnLevelChanged);
        case EventTypes::OnMoneyChanged:
            return withInt(gc.OnMoneyChanged);
    }
    return false;  // a value outside the table relays nothing
}

void EventListener::Reflect(engine::Reflector<EventListener>& r) {
    r.Field("EventType", &EventListener::EventType);
    r.Field("Event", &EventListener::Event);
}

ENGINE_REFLECT(EventListener)
