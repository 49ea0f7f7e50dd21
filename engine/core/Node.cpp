/*
 * Keeps the tree of scene objects, where a node is owned by its parent or, as a root, by its
 * scene. Setters store local values and stamp a version; matrices and world values are worked out
 * on request by walking up parent_. A change of parent goes through DetachFromOwner, which hands
 * over ownership before the node is filed elsewhere. Activation and destruction run down the
 * subtree and tell the current Engine.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Shared by all nodes, so a new stamp is higher than every earlier one and TransformVersion can
// take a maximum: a node at 5 under a parent touched at 7 reads 7, and touching the node then
// gives at least 8.
uint64_t g_transformCounter = 1;
}

Node::Node(std::string name) : name_(std::move(name)) {}

// Left to the language, components_ would go first, since members are destroyed in reverse order
// of declaration.
Node::~Node() {
    // Children first, then components, so a component's destructor never sees a half-freed subtree.
    children_.clear();
    components_.clear();
}

void Node::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("Node '{}': layer {} is outside 0..31", name_, layer);
        return;
    }
    if (layer_ == layer) return;
    layer_ = layer;
    if (Engine* e = Engine::Current()) e->TouchHierarchy();
}

void Node::Touch() {
    version_ = ++g_transformCounter;
}

uint64_t Node::TransformVersion() const {
    uint64_t v = version_;
    for (const Node* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

Affine2 Node::LocalMatrix() const {
    // version_ starts at 1 and the cached version at 0, so the first call computes the matrix.
    if (localMatrixVersion_ != version_) {
        localMatrix_ = Affine2::TRS(localPosition_.xy(), localRotation_, {localScale_.x, localScale_.y});
        localMatrixVersion_ = version_;
    }
    return localMatrix_;
}

Affine2 Node::WorldMatrix() const {
    Affine2 m = LocalMatrix();
    // Ancestors multiply from the left, so a point passes through the node's own matrix first and
    // the root's last.
    for (const Node* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

Vec3 Node::WorldPosition() const {
    Vec2 p = WorldMatrix().Apply({0, 0});
    float z = localPosition_.z;
    for (const Node* n = parent_; n; n = n->parent_) z += n->localPosition_.z;
    return {p.x, p.y, z};
}

void Node::SetWorldPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    // x and y go through the parent's inverse matrix, while z is a plain sum along the chain:
    // world 5 under a parent at 3 gives local 2.
    Vec2 local = parent_->InverseTransformPoint(p.xy());
    SetLocalPosition({local.x, local.y, p.z - parent_->WorldPosition().z});
}

float Node::WorldRotation() const {
    float r = localRotation_;
    for (const Node* n = parent_; n; n = n->parent_) r += n->localRotation_;
    return r;
}

Vec2 Node::WorldScale() const {
    Vec2 s{localScale_.x, localScale_.y};
    for (const Node* n = parent_; n; n = n->parent_) {
        s.x *= n->localScale_.x;
        s.y *= n->localScale_.y;
    }
    return s;
}

Node* Node::FindChild(const std::string& name) const {
    for (auto& c : children_)
        if (c->IsAlive() && c->name_ == name) return c.get();
    return nullptr;
}

Node* Node::FindByPath(const std::string& path) {
    Node* n = this;
    size_t start = 0;
    while (n && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts are skipped, so "/Body//Arm/" finds the same node as "Body/Arm".
        if (!part.empty()) n = n->FindChild(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return n;
}

std::string Node::PathFrom(const Node* ancestor) const {
    std::string path;
    // An ancestor that is null or not on the chain yields the path from the topmost node, its name
    // included.
    for (const Node* n = this; n && n != ancestor; n = n->parent_)
        path = path.empty() ? n->name_ : n->name_ + "/" + path;
    return path;
}

Node* Node::CreateChild(std::string name) {
    auto child = std::unique_ptr<Node>(new Node(std::move(name)));
    Node* raw = child.get();
    raw->parent_ = this;
    raw->scene_ = scene_;
    raw->activeInHierarchy_ = activeInHierarchy_;
    children_.push_back(std::move(child));
    return raw;
}

bool Node::IsDescendantOf(const Node* other) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == other) return true;
    return false;
}

// The returned pointer is the node's only owner, so dropping it deletes the node. scene_ keeps its
// old value until the caller updates it.
std::unique_ptr<Node> Node::DetachFromOwner() {
    if (parent_) {
        auto& v = parent_->children_;
        auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
        if (it == v.end()) return nullptr;
        auto owned = std::move(*it);
        v.erase(it);
        parent_ = nullptr;
        return owned;
    }
    if (scene_) return scene_->ReleaseRoot(this);
    return nullptr;
}

void Node::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void Node::SetParent(Node* parent, bool keepWorld) {
    // Going under itself or a descendant would close a loop, and the walks up parent_ would never
    // end.
    if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(this))) return;
    // World values must be read before detaching, because they depend on the old parents.
    Vec3 worldPos = WorldPosition();
    float worldRot = WorldRotation();
    Vec2 worldScale = WorldScale();
    Scene* targetScene = parent ? parent->scene_ : scene_;
    auto owned = DetachFromOwner();
    if (!owned) return;
    if (Engine* e = Engine::Current()) e->TouchHierarchy();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else if (targetScene) {
        targetScene->AdoptRoot(std::move(owned));
    }
    SetSceneRecursive(targetScene);
    if (keepWorld) {
        SetWorldPosition(worldPos);
        float parentRot = parent ? parent->WorldRotation() : 0;
        Vec2 ps = parent ? parent->WorldScale() : Vec2{1, 1};
        localRotation_ = worldRot - parentRot;
        // World scale 6 under a parent scale of 2 gives local 3. A zero parent scale cannot be
        // divided out, so the world scale is stored as it is.
        localScale_.x = ps.x != 0 ? worldScale.x / ps.x : worldScale.x;
        localScale_.y = ps.y != 0 ? worldScale.y / ps.y : worldScale.y;
    }
    // Rotation and scale were written above without their setters, so this stamp is what makes
    // LocalMatrix recompute.
    Touch();
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

void Node::MakePersistent() {
    // Climbs to the root, so a call on a child moves the whole tree it belongs to.
    Node* root = this;
    while (root->parent_) root = root->parent_;
    Engine* e = Engine::Current();
    if (!e) return;
    Scene* persistent = e->Scenes().Persistent();
    if (root->scene_ == persistent) return;
    auto owned = root->DetachFromOwner();
    if (!owned) return;
    persistent->AdoptRoot(std::move(owned));
    root->SetSceneRecursive(persistent);
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged state ends the walk here: a node whose own flag is off stays off, with its
    // subtree, when its parent comes on.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine* e = Engine::Current();
    if (!e) return;
    // Index loops: hooks may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->IsAlive()) continue;
        if (now) {
            if (e->Constructing() && !c->created_) continue;  // EndConstruction will activate it
            if (!activeInHierarchy_) break;                   // a hook turned us off again
            e->ActivateComponent(c);
        } else {
            e->Routines().StopAllOf(c);
            e->DisableComponent(c);
        }
    }
    // Passes the member and not the local value, which a hook may have made stale by switching
    // this node again.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
}

void Node::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    components_.push_back(std::move(c));
    if (Engine* e = Engine::Current()) {
        e->Register(raw);
        e->ComponentAttached(raw);
    }
}

void Node::Visit(const std::function<void(Node&)>& fn) {
    fn(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(fn);
}

void Node::MarkDestroyed() {
    Engine* e = Engine::Current();
    // The whole subtree goes dead at once, but only the top node is queued, because freeing it
    // frees its children.
    Visit([e](Node& n) {
        n.SetDead();
        for (auto& c : n.components_) {
            if (!c->IsAlive()) continue;
            c->SetDead();
            if (e) e->Routines().StopAllOf(c.get());
        }
    });
    if (e) e->QueueDestroy(this);
}

}  // namespace engine
