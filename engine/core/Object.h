#pragma once
// Base of every engine object, and Ref<T>: a handle that reads as null once its object is destroyed.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and every Ref to it. `alive` drops when the object is marked for
// destruction (it leaves every query at once); `exists` drops when its memory is actually freed.
struct ObjectBlock {
    Object* object = nullptr;
    bool alive = true;
    bool exists = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return id_; }
    bool IsAlive() const { return block_->alive; }
    const std::shared_ptr<ObjectBlock>& Block() const { return block_; }

    // Marks the object (a node with its whole subtree) for destruction at the end of the frame.
    static void Destroy(Object* object);

protected:
    virtual void MarkDestroyed();
    void SetDead() { block_->alive = false; }

private:
    std::shared_ptr<ObjectBlock> block_;
    uint64_t id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: assigning none reads naturally
    Ref(T* object) {        // NOLINT: taking a plain pointer is the common case
        if (object) {
            block_ = static_cast<const Object*>(object)->Block();
            ptr_ = object;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

    T* Get() const { return block_ && block_->alive ? ptr_ : nullptr; }
    // Non-null while the memory still exists, even if already marked; for calling back safely.
    T* GetEvenIfDying() const { return block_ && block_->exists ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return Get() == o.Get();
    }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() {
        block_.reset();
        ptr_ = nullptr;
    }

private:
    std::shared_ptr<ObjectBlock> block_;
    T* ptr_ = nullptr;
};

}  // namespace engine
