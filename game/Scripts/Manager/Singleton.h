#pragma once
// Plain services, made on first use and kept for the run. At application quit each one alive is
// cleared (in creation order) and a later read makes a fresh one.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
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
        if (!instance_) instance_ = std::shared_ptr<T>(new T());
        return *instance_;
    }
    static bool Exists() { return static_cast<bool>(instance_); }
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
        if (instance_.get() == static_cast<T*>(this)) {
            detail::Retire(instance_);
            instance_.reset();
        }
        engine::Log::Info("[Singleton] " + detail::ShortTypeName(typeid(T).name()) + " 已自动清理/重置。");
    }
    static inline std::shared_ptr<T> instance_;
};

}  // namespace game
