/*
 * Declares what blows, parries and sensors may ask of a fighter without knowing its class. The
 * four interfaces are independent, so a class can take on just those it needs, and their virtual
 * destructors allow deletion through an interface pointer.
 */
#pragma once
// What every fighter answers to; volumes and sensors look these up on the node they touch.
#include "engine/core/Node.h"
#include "game/Scripts/Utility/CombatTypes.h"

namespace game {

class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual bool IsInvulnerable() const = 0;
    virtual void SetInvulnerable(bool value) = 0;
    // The attack arrives by value, so a receiver may alter its copy without touching the
    // attacker's.
    virtual void TakeDamage(AtkInfo atkInfo) = 0;
    virtual void ConsumeShaQi(AtkInfo atkInfo) = 0;
};

class IParry {
public:
    virtual ~IParry() = default;
    virtual void ParrySuccess(AtkInfo atkInfo) = 0;
    virtual void ParryFailed() = 0;
};

class ITargetDetect {
public:
    virtual ~ITargetDetect() = default;
    virtual void TargetDetected(engine::Node* targetTransform) = 0;
    virtual void TargetLost(engine::Node* targetTransform) = 0;
};

class IWallDetect {
public:
    virtual ~IWallDetect() = default;
    virtual bool IsWallDetected() const = 0;
    virtual void SetWallDetected(bool value) = 0;
    virtual void WallDetected(WallDir wallDir) = 0;
    virtual void WallUnDetected() = 0;
};

}  // namespace game
