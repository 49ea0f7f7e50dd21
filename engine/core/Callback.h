#pragma once
// A callable bound to a target and a method. Two bindings are equal exactly when target and method
// are equal, so an owner unregisters by building the same pair again. A lambda binding is equal only
// to copies of itself.
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
public:
    Callback() = default;

    template <class T, class Method>
    static Callback Bind(T* target, Method method) {
        Callback cb;
        cb.target_ = static_cast<const void*>(target);
        cb.method_ = std::make_shared<MethodKey>(MethodKey::Of(method));
        if constexpr (std::is_base_of_v<Object, T>) {
            if (target) {
                cb.guard_ = static_cast<const Object*>(target)->Block();
                cb.hasGuard_ = true;
            }
        }
        cb.fn_ = [target, method](Args... args) -> R {
            return (target->*method)(std::forward<Args>(args)...);
        };
        return cb;
    }

    // A free callable; its identity is this binding (and its copies).
    template <class F>
    static Callback Lambda(F&& f, const void* owner = nullptr) {
        Callback cb;
        cb.target_ = owner;
        cb.lambdaId_ = NextLambdaId();
        cb.fn_ = std::forward<F>(f);
        return cb;
    }

    // A lambda with an owning object: it is skipped once the owner's memory is gone.
    template <class F>
    static Callback Owned(const Object* owner, F&& f) {
        Callback cb = Lambda(std::forward<F>(f), owner);
        if (owner) {
            cb.guard_ = owner->Block();
            cb.hasGuard_ = true;
        }
        return cb;
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    const void* Target() const { return target_; }
    // False when the target was an engine object whose memory has been freed.
    bool TargetExists() const {
        auto g = guard_.lock();
        return !hasGuard() || (g && g->exists);
    }

    R operator()(Args... args) const {
        if (!fn_ || !TargetExists()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return fn_(std::forward<Args>(args)...);
    }

    bool operator==(const Callback& o) const {
        if (target_ != o.target_ || lambdaId_ != o.lambdaId_) return false;
        if (lambdaId_ != 0) return true;
        if (!method_ || !o.method_) return method_ == o.method_;
        return *method_ == *o.method_;
    }

private:
    struct MethodKey {
        const std::type_info* type = nullptr;
        unsigned char bytes[sizeof(void(MethodKey::*)()) * 2] = {};
        size_t size = 0;
        template <class M>
        static MethodKey Of(M m) {
            static_assert(sizeof(M) <= sizeof(bytes), "member pointer too large");
            MethodKey k;
            k.type = &typeid(M);
            k.size = sizeof(M);
            std::memcpy(k.bytes, &m, sizeof(M));
            return k;
        }
        bool operator==(const MethodKey& o) const {
            return *type == *o.type && size == o.size && std::memcmp(bytes, o.bytes, size) == 0;
        }
    };
    static uint64_t NextLambdaId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
    bool hasGuard() const { return hasGuard_; }

    std::function<R(Args...)> fn_;
    const void* target_ = nullptr;
    std::shared_ptr<MethodKey> method_;
    uint64_t lambdaId_ = 0;
    std::weak_ptr<ObjectBlock> guard_;
    bool hasGuard_ = false;
};

}  // namespace engine
