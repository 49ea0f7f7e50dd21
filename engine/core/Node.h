#pragma once
// A scene object: name, tag, layer, active flag, transform and components, owning its children.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class Scene;
class Engine;

class Node : public Object {
public:
    ~Node() override;

    // --- identity ---
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31
    Scene* GetScene() const { return scene_; }

    // --- activation ---
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_ && IsAlive(); }
    void SetActive(bool active);

    // --- hierarchy ---
    Node* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    Node* FindChild(const std::string& name) const;  // direct child by name
    Node* FindByPath(const std::string& path);       // "Body/Arm/Hand" below this node; "" is this node
    std::string PathFrom(const Node* ancestor) const;
    Node* CreateChild(std::string name);
    // Moves this node under `parent` (nullptr: to the root of its scene), keeping its world position
    // when `keepWorld` is set.
    void SetParent(Node* parent, bool keepWorld = false);
    bool IsDescendantOf(const Node* other) const;
    void MakePersistent();  // survives scene loads (moves to the persistent scene; roots only)

    // --- transform ---
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    float LocalRotation() const { return localRotation_; }  // degrees about z
    void SetLocalRotation(float deg) {
        localRotation_ = deg;
        Touch();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    float WorldRotation() const;
    Vec2 WorldScale() const;  // lossy: product of the scales up the chain (signs kept)
    Affine2 LocalMatrix() const;
    Affine2 WorldMatrix() const;
    Vec2 TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return WorldMatrix().Inverse().Apply(world); }
    // Increases whenever this node's or an ancestor's transform changes; cheap change detection.
    uint64_t TransformVersion() const;

    // --- components ---
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T>
    T* Find() const {
        for (auto& c : components_)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* FindInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = Find<T>()) return t;
        for (auto& ch : children_)
            if (ch->IsAlive())
                if (auto* t = ch->FindInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectAll<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* FindInAncestors() const {
        for (const Node* n = this; n; n = n->parent_)
            if (n->IsAlive())
                if (auto* t = n->Find<T>()) return t;
        return nullptr;
    }
    // Visits this node and every descendant, pre-order.
    void Visit(const std::function<void(Node&)>& fn);

protected:
    void MarkDestroyed() override;

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    explicit Node(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void Touch();
    void UpdateActiveInHierarchy(bool parentActive);
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<Node> DetachFromOwner();
    template <class T>
    void CollectAll(std::vector<T*>& out, bool includeInactive) const {
        if (!IsAlive() || (!includeInactive && !ActiveInHierarchy())) return;
        for (auto& c : components_)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->CollectAll<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 1;
    // LocalMatrix as of version_: most nodes never move, and the trigonometry is the cost.
    mutable uint64_t localMatrixVersion_ = 0;
    mutable Affine2 localMatrix_;
};

template <class T>
T* Component::Find() const {
    return node_->template Find<T>();
}

}  // namespace engine
