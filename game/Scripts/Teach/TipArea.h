#pragma once
// Trigger volumes along the tutorial level. A tip area shows its tip the first time the player walks
// in and hides it on every way out; a lesson area brings up the lesson icon until the tutorial is
// done. Only the player's box collider counts, and only while the tutorial runs.
#include "engine/core/Component.h"
#include "game/Scripts/Manager/EventNames.h"

namespace engine {
class Shape;
}

namespace game {

// True for the player's box collider while a tutorial stage manager exists.
bool CountsForTeachArea(const engine::Shape& other);

class TipArea : public engine::Component {
public:
    EventName<> eventBeginName;
    EventName<> eventEndName;
    bool canTrigger = true;

    void OnOverlapBegin(engine::Shape& other) override;
    void OnOverlapEnd(engine::Shape& other) override;

protected:
    TipArea(EventName<> begin, EventName<> end) : eventBeginName(begin), eventEndName(end) {}
};

class JumpTipArea : public TipArea {
public:
    JumpTipArea() : TipArea(Events::ShowJumpTip, Events::HideJumpTip) {}
};

class RunTipArea : public TipArea {
public:
    RunTipArea() : TipArea(Events::ShowRunTip, Events::HideRunTip) {}
};

class FormalTeachArea : public engine::Component {
public:
    bool teachFinished = false;

    void OnEnable() override;
    void OnDisable() override;
    void TeachFinished() { teachFinished = true; }
    void OnOverlapBegin(engine::Shape& other) override;
};

}  // namespace game
