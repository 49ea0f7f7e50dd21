#pragma once
// A scene component made globally reachable: the first of its kind registers, later ones destroy
// their own node.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

template <class T>
class SingletonMono : public engine::Component {
public:
    static T* Instance() { return instance_.Get(); }

    // Subclasses that override these call the base first.
    void OnCreate() override {
        if (instance_ && instance_.Get() != static_cast<T*>(this)) {
            engine::Object::Destroy(&GetNode());
            return;
        }
        instance_ = static_cast<T*>(this);
    }
    void OnDestroy() override {
        if (instance_.GetEvenIfDying() == static_cast<T*>(this)) instance_.Reset();
    }

protected:
    // True when the creation step found another instance and this one is going away.
    bool IsDuplicate() const { return !IsAlive(); }

private:
    static inline engine::Ref<T> instance_;
};

}  // namespace game
