/*
 * Turns the enabled canvases into flat lists in drawing order and finds the node under a screen
 * point. Layout sorts the root canvases and Visit walks each one depth first, carrying alpha,
 * pointer blocking and the clip down the tree. The hit test reads the same graphics backwards, so
 * what is drawn last is hit first. The registration calls keep the lists of canvases and widgets
 * that all this starts from.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISelectable.h"
#include "engine/ui/UIWidgets.h"

namespace engine {

namespace {

// A turned rectangle grows to its upright bounds: a 10 by 10 square at 45 degrees gives one about
// 14.1 on each side.
Rect ScreenBounds(const Affine2& m, const Rect& r) {
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                 m.Apply({r.x, r.y + r.h})};
    return Rect::Bounds(c, 4);
}

// Rectangles that do not meet give a zero size instead of a negative one: spans 0 to 10 and 20 to
// 30 give x0 = 20, x1 = 10 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// ---------------------------------------------------------------- layout

void UISystem::AddCanvas(UICanvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), Ref<UICanvas>(canvas)) == canvases_.end())
        canvases_.push_back(canvas);
    layoutDirty_ = true;
}

void UISystem::RemoveCanvas(UICanvas* canvas) {
    // Compared through GetEvenIfDying so that a canvas being destroyed still matches; refs that
    // have become empty go too.
    std::erase_if(canvases_, [canvas](const Ref<UICanvas>& c) { return c.GetEvenIfDying() == canvas || !c; });
    layoutDirty_ = true;
}

void UISystem::AddSelectable(UISelectable* s) {
    if (std::find(selectables_.begin(), selectables_.end(), Ref<UISelectable>(s)) == selectables_.end())
        selectables_.push_back(s);
}

void UISystem::RemoveSelectable(UISelectable* s) {
    std::erase_if(selectables_, [s](const Ref<UISelectable>& r) { return r.GetEvenIfDying() == s || !r; });
    // A widget that leaves the list loses the focus and does not get it back by being enabled
    // again.
    if (focused_.GetEvenIfDying() == s) focused_ = nullptr;
}

void UISystem::LayoutCurrent() {
    int w, h;
    Camera::ScreenSize(w, h);
    Layout(w, h);
}

void UISystem::Layout(int screenW, int screenH) {
    elements_.clear();
    graphics_.clear();
    clips_.clear();
    layoutDirty_ = false;
    // Empty refs must go first, as the loop below uses Get() without a null test.
    std::erase_if(canvases_, [](const Ref<UICanvas>& c) { return !c; });
    std::vector<UICanvas*> roots;
    for (auto& ref : canvases_) {
        UICanvas* c = ref.Get();
        if (!c->IsActiveAndEnabled()) continue;
        Node* parent = c->GetNode().Parent();
        if (parent && parent->FindInAncestors<UICanvas>()) continue;  // drawn as part of its parent
        roots.push_back(c);
    }
    // Stable, so canvases of equal order keep their order of registration: A, B, C with orders 1,
    // 0, 1 are drawn B, A, C.
    std::stable_sort(roots.begin(), roots.end(),
                     [](UICanvas* a, UICanvas* b) { return a->sortOrder < b->sortOrder; });
    for (UICanvas* c : roots) {
        uilayout::Frame f;
        Rect vp;
        if (!uilayout::CanvasFrame(*c, screenW, screenH, f, &vp)) continue;
        int clip = -1;
        if (c->renderMode == UICanvasMode::Camera) {
            clips_.push_back(vp);
            clip = static_cast<int>(clips_.size()) - 1;
        }
        Visit(c->GetNode(), f, 1, true, clip);
    }
}

void UISystem::Visit(Node& node, const uilayout::Frame& frame, float alpha, bool blocks, int clip) {
    if (!node.ActiveInHierarchy()) return;
    UIScrollView* scroll = nullptr;
    // The index this node's element will get. It is pushed only after the components are read,
    // because groups among them change its alpha and blocking.
    int index = static_cast<int>(elements_.size());
    for (auto& c : node.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        Component* comp = c.get();
        if (auto* g = dynamic_cast<UIGroup*>(comp)) {
            // Alpha and blocking are by-value parameters, so a group affects its own node and
            // those below, not its siblings. A 0.5 group inside a 0.5 group gives 0.25, or 0.5
            // when the inner one ignores its parents.
            if (g->ignoreParentGroups) {
                alpha = g->alpha;
                blocks = g->blocksPointer;
            } else {
                alpha *= g->alpha;
                blocks = blocks && g->blocksPointer;
            }
        } else if (auto* gr = dynamic_cast<UIGraphic*>(comp)) {
            graphics_.push_back({gr, index});
        } else if (auto* sv = dynamic_cast<UIScrollView*>(comp)) {
            scroll = sv;
        }
    }
    elements_.push_back({&node, frame, frame.toScreen.Inverse(), Clamp01(alpha), blocks, clip});
    // A scroll view narrows the clip for its children only; its own graphics keep the outer one.
    int childClip = clip;
    if (scroll) {
        Rect r = ScreenBounds(frame.toScreen, frame.local);
        if (clip >= 0) r = Intersect(r, clips_[clip]);
        clips_.push_back(r);
        childClip = static_cast<int>(clips_.size()) - 1;
    }
    for (auto& child : node.Children()) {
        if (!child->IsAlive() || !child->ActiveSelf()) continue;
        Visit(*child, uilayout::ChildFrame(frame, *child, child->Find<UIRect>()), alpha, blocks, childClip);
    }
}

Node* UISystem::HitTestLaidOut(Vec2 screen) const {
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
        UIGraphic* g = it->graphic;
        const Element& e = elements_[it->element];
        // Asked again here because a handler may have disabled the graphic since the layout.
        if (!e.blocks || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        if (e.clip >= 0 && !clips_[e.clip].Contains(screen)) continue;
        // Tested in the node's own units, so a rotated rectangle is hit by its true shape, not its
        // bounds.
        if (!e.frame.local.Contains(e.toLocal.Apply(screen))) continue;
        return e.node;
    }
    return nullptr;
}

Node* UISystem::HitTest(Vec2 screen) {
    LayoutCurrent();
    return HitTestLaidOut(screen);
}

}  // namespace engine
