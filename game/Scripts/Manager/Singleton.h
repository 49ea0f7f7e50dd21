#pragma once
// Plain services, made on first use and kept for the run. At application quit each one alive is
// cleared (in creation order) and a later read makes a fresh one. Each engine holds its own
// instances, so one made during an engine's life is never reached once that engine is gone.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineState.h"
#include "engine/core/Log.h"

namespace game {

namespace detail {
std::string ShortTypeName(const char* mangled);
// Instances cleared at quit are parked with the engine rather than freed, so a pointer held by a
// component being torn down in the same quit never dangles; they go when the engine goes.
void Retire(std::shared_ptr<void> instance);
}  // namespace detail

template <class T>
class Singleton {
public:
    static T& Instance() {
        auto& instance = Slot();
        if (!instance) instance = std::shared_ptr<T>(new T());
        return *instance;
    }
    static bool Exists() { return static_cast<bool>(Slot()); }
    virtual ~Singleton() = default;

protected:
    Singleton() {
        if (auto* e = engine::Engine::Current()) {
            e->AddQuitListener(engine::Callback<void()>::Bind(this, &Singleton<T>::HandleApplicationQuit));
        }
    }
    virtual void OnTeardown() {}

private:
    void HandleApplicationQuit() {
        if (auto* e = engine::Engine::Current())
            e->RemoveQuitListener(engine::Callback<void()>::Bind(this, &Singleton<T>::HandleApplicationQuit));
        OnTeardown();
        auto& instance = Slot();
        if (instance.get() == static_cast<T*>(this)) {
            detail::Retire(instance);
            instance.reset();
        }
        engine::Log::Info("[Singleton] " + detail::ShortTypeName(typeid(T).name()) + " 已自动清理/重置。");
    }
    struct Held {
        std::shared_ptr<T> instance;
    };
    static std::shared_ptr<T>& Slot() { return engine::EngineStateOrStandIn<Held>().instance; }
};

}  // namespace game
