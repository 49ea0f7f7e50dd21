#pragma once
// Keeps an object that does not flip with its owner (it is no child of it) at the owner's position.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class LogicRootFollow : public engine::Component {
public:
    engine::Ref<engine::Node> father;
    bool fatherDie = false;

    void OnCreate() override { Follow(); }
    void OnEnable() override;
    void OnStart() override { Follow(); }
    void OnFrame() override {
        if (!fatherDie) Follow();
    }
    void OnDisable() override;
    void FatherDie() { fatherDie = true; }

private:
    void Follow();
};

}  // namespace game
