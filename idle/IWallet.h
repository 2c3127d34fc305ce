#pragma once
// Something that carries money and can send one unit of it to a place.
#include "engine/core/Math.h"
#include "template/helper/TamselCallback.h"

namespace ActionIdleMovement {

class IWallet {
public:
    virtual ~IWallet() = default;
    // Sends one unit of money to a world position and calls back when it has arrived; a wallet
    // that cannot send now does nothing and never calls back.
    virtual void MoveMoney(const engine::Vec3& movePosition,
                           TamselTemplate::Helper::TamselCallback movementComplete) = 0;
};

}  // namespace ActionIdleMovement
