#include "engine/ui/UISystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/automation/InputScript.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISelectable.h"
#include "engine/ui/UIWidgets.h"

namespace engine {

namespace {

// What the UI answers to when the game gives it no action map of its own.
constexpr const char* kDefaultActions = R"({
  "version": 1, "name": "EngineUI",
  "maps": [{
    "name": "UI",
    "actions": [
      {"name": "Navigate", "type": "passThrough", "expectedControl": "Vector2"},
      {"name": "Submit", "type": "button", "expectedControl": "Button"},
      {"name": "Cancel", "type": "button", "expectedControl": "Button"}],
    "bindings": [
      {"name": "Keys", "path": "2DVector", "action": "Navigate", "composite": true},
      {"name": "up", "path": "<Keyboard>/upArrow", "action": "Navigate", "part": true},
      {"name": "up", "path": "<Keyboard>/w", "action": "Navigate", "part": true},
      {"name": "down", "path": "<Keyboard>/downArrow", "action": "Navigate", "part": true},
      {"name": "down", "path": "<Keyboard>/s", "action": "Navigate", "part": true},
      {"name": "left", "path": "<Keyboard>/leftArrow", "action": "Navigate", "part": true},
      {"name": "left", "path": "<Keyboard>/a", "action": "Navigate", "part": true},
      {"name": "right", "path": "<Keyboard>/rightArrow", "action": "Navigate", "part": true},
      {"name": "right", "path": "<Keyboard>/d", "action": "Navigate", "part": true},
      {"path": "<Gamepad>/dpad", "action": "Navigate"},
      {"path": "<Gamepad>/leftStick", "action": "Navigate"},
      {"path": "<Keyboard>/enter", "action": "Submit"},
      {"path": "<Keyboard>/numpadEnter", "action": "Submit"},
      {"path": "<Keyboard>/space", "action": "Submit"},
      {"path": "<Gamepad>/buttonSouth", "action": "Submit"},
      {"path": "<Keyboard>/escape", "action": "Cancel"},
      {"path": "<Gamepad>/buttonEast", "action": "Cancel"}]
  }]
})";

constexpr uint64_t kTextKeepDraws = 120;  // unused rendered texts go after this many frames
constexpr size_t kTextCacheMax = 512;

Component* FindHandler(Node* from, uint32_t kind) {
    for (Node* n = from; n; n = n->Parent()) {
        if (!n->IsAlive()) return nullptr;
        for (auto& c : n->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<UIEventHandler*>(c.get()); h && (h->HandledEvents() & kind))
                return c.get();
        }
    }
    return nullptr;
}

UISelectable* SelectableAt(Node* from) {
    for (Node* n = from; n; n = n->Parent())
        for (auto& c : n->Components())
            if (auto* s = dynamic_cast<UISelectable*>(c.get()); s && s->IsActiveAndEnabled()) return s;
    return nullptr;
}

Rect Bounds(const Affine2& m, const Rect& r) {
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                 m.Apply({r.x, r.y + r.h})};
    return Rect::Bounds(c, 4);
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

template <class F>
bool Send(Component* target, F&& f) {
    if (!target || !target->IsAlive()) return false;
    if (auto* h = dynamic_cast<UIEventHandler*>(target)) {
        f(*h);
        return true;
    }
    return false;
}

}  // namespace

UISystem::UISystem() {
    std::string error;
    defaultActions_ = InputActionAsset::TryFromJson(kDefaultActions, error);
    if (!defaultActions_) Log::Error("UI: the built-in navigation actions do not parse: {}", error);
    UseActionMap(nullptr);
    ScriptClicks::SetHandler([](const std::string& name) {
        UISystem* ui = UISystem::Find();
        return ui && ui->ClickByName(name);
    });
    if (Engine* e = Engine::Current()) {
        platform_ = e->GetSystem<Platform>();
        if (platform_ && !platform_->Headless())
            platformHandler_ = platform_->AddEventHandler([this](const SDL_Event& ev) {
                if (ev.type == SDL_TEXTINPUT && editing_) typed_ += ev.text.text;
            });
    }
}

UISystem::~UISystem() {
    OnShutdown();
}

UISystem* UISystem::Find() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

UISystem& UISystem::Get() {
    return Engine::Get().RequireSystem<UISystem>("UISystem");
}

// ---------------------------------------------------------------- navigation input

void UISystem::UseActionMap(InputActionMap* map) {
    if (!map) {
        if (!defaultActions_) {
            UseActions(nullptr, nullptr, nullptr);
            return;
        }
        InputActionMap* ui = defaultActions_->FindActionMap("UI");
        UseActions(ui->FindAction("Navigate"), ui->FindAction("Submit"), ui->FindAction("Cancel"));
        return;
    }
    InputAction* n = map->FindAction("Navigate");
    InputAction* s = map->FindAction("Submit");
    InputAction* c = map->FindAction("Cancel");
    if (!n || !s || !c)
        Log::Warning("UI: the action map '{}' lacks{}{}{}", map->Name(), n ? "" : " Navigate",
                     s ? "" : " Submit", c ? "" : " Cancel");
    UseActions(n, s, c);
}

void UISystem::UseActions(InputAction* navigate, InputAction* submit, InputAction* cancel) {
    bool builtIn = defaultActions_ && defaultActions_->Contains(navigate);
    if (defaultActions_ && !builtIn) defaultActions_->Disable();
    navigate_ = navigate;
    submit_ = submit;
    cancel_ = cancel;
    for (InputAction* a : {navigate_, submit_, cancel_})
        if (a && !a->enabled()) a->Enable();
    // A button already held when the actions change is not a new press.
    submitWasDown_ = submit_ && submit_->IsPressed();
    cancelWasDown_ = cancel_ && cancel_->IsPressed();
    heldDirection_ = UINavDirection::None;
}

UISelectable* UISystem::Focused() const {
    return focused_.Get();
}

void UISystem::SetFocus(UISelectable* widget, bool visible) {
    focused_ = widget;
    focusVisible_ = widget && visible;
}

void UISystem::ReadNavigation(bool typing) {
    Vec2 v = navigate_ && navigate_->enabled() ? navigate_->ReadVector2() : Vec2{};
    UINavDirection d = UINavDirection::None;
    if (std::max(std::fabs(v.x), std::fabs(v.y)) >= 0.5f) {
        if (std::fabs(v.x) >= std::fabs(v.y))
            d = v.x > 0 ? UINavDirection::Right : UINavDirection::Left;
        else
            d = v.y > 0 ? UINavDirection::Up : UINavDirection::Down;
    }
    typing = typing || editing_;
    if (typing) d = UINavDirection::None;  // the keys are typing
    double now = Engine::Get().time.unscaledTime;
    if (d != UINavDirection::None) {
        if (d != heldDirection_) {
            Navigate(d);
            repeatAt_ = now + kRepeatDelay;
        } else if (now >= repeatAt_) {
            Navigate(d);
            repeatAt_ = now + kRepeatInterval;
        }
    }
    heldDirection_ = d;
    bool submit = submit_ && submit_->enabled() && submit_->IsPressed();
    if (submit && !submitWasDown_ && !typing) Submit();  // the Enter that ends editing is not a Submit
    submitWasDown_ = submit;
    bool cancel = cancel_ && cancel_->enabled() && cancel_->IsPressed();
    if (cancel && !cancelWasDown_) Cancel();
    cancelWasDown_ = cancel;
}

const UISystem::Element* UISystem::ElementOf(const Node* node) const {
    for (auto& e : elements_)
        if (e.node == node) return &e;
    return nullptr;
}

bool UISystem::Available(UISelectable* s) {
    if (!s || !s->IsActiveAndEnabled() || !s->navigable || !s->IsInteractable()) return false;
    if (layoutDirty_) LayoutCurrent();
    const Element* e = ElementOf(s->NodePtr());
    if (!e || e->alpha <= 0 || e->frame.local.w == 0 || e->frame.local.h == 0) return false;
    const Rect& r = e->frame.local;
    Vec2 centre = e->frame.toScreen.Apply({r.x + r.w / 2, r.y + r.h / 2});
    Node* hit = HitTestLaidOut(centre);
    return !hit || hit == s->NodePtr() || hit->IsDescendantOf(s->NodePtr());
}

UISelectable* UISystem::FirstAvailable() {
    UISelectable* best = nullptr;
    Vec2 bestAt;
    for (auto& ref : selectables_) {
        UISelectable* s = ref.Get();
        if (!Available(s)) continue;
        const Element* e = ElementOf(s->NodePtr());
        const Rect& r = e->frame.local;
        Vec2 c = e->frame.toScreen.Apply({r.x + r.w / 2, r.y + r.h / 2});
        if (!best || c.y < bestAt.y - 0.5f || (std::fabs(c.y - bestAt.y) <= 0.5f && c.x < bestAt.x)) {
            best = s;
            bestAt = c;
        }
    }
    return best;
}

void UISystem::Navigate(UINavDirection d) {
    UISelectable* f = Focused();
    if (f && !Available(f)) f = nullptr;
    if (!f) {
        SetFocus(FirstAvailable(), true);
        return;
    }
    focusVisible_ = true;
    if (f->OnNavigate(d)) {
        layoutDirty_ = true;
        return;
    }
    Vec2 dir = d == UINavDirection::Left    ? Vec2{-1, 0}
               : d == UINavDirection::Right ? Vec2{1, 0}
               : d == UINavDirection::Up    ? Vec2{0, -1}
                                            : Vec2{0, 1};
    auto centreOf = [this](UISelectable* s) {
        const Element* e = ElementOf(s->NodePtr());
        const Rect& r = e->frame.local;
        return e->frame.toScreen.Apply({r.x + r.w / 2, r.y + r.h / 2});
    };
    Vec2 from = centreOf(f);
    UISelectable* best = nullptr;
    float bestScore = 0;
    for (auto& ref : selectables_) {
        UISelectable* s = ref.Get();
        if (s == f || !Available(s)) continue;
        Vec2 v = centreOf(s) - from;
        float along = Vec2::Dot(v, dir);
        if (along <= 1e-3f) continue;
        // Nearer and better aligned wins: along / |v|^2 is cos(angle) / distance.
        float score = along / v.SqrLength();
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    if (best) SetFocus(best, true);
}

void UISystem::Submit() {
    UISelectable* f = Focused();
    if (f && !Available(f)) f = nullptr;
    if (!f) {
        SetFocus(FirstAvailable(), true);
        return;
    }
    focusVisible_ = true;
    if (Send(FindHandler(f->NodePtr(), kUISubmit), [](UIEventHandler& h) { h.OnSubmit(); }))
        layoutDirty_ = true;
}

void UISystem::Cancel() {
    if (UITextField* t = Editing()) {
        t->EndEdit();
        return;
    }
    if (UISelectable* f = Focused(); f && f->IsActiveAndEnabled())
        if (Send(FindHandler(f->NodePtr(), kUICancel), [](UIEventHandler& h) { h.OnCancel(); }))
            layoutDirty_ = true;
    onCancel.Invoke();
    layoutDirty_ = true;
}

// ---------------------------------------------------------------- text fields

UITextField* UISystem::Editing() const {
    return editing_.Get();
}

void UISystem::SetEditing(UITextField* field) {
    bool was = editing_.Get() != nullptr;
    editing_ = field;
    typed_.clear();
    if (platform_ && !platform_->Headless() && was != (field != nullptr)) {
        if (field)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void UISystem::TypeText(std::string_view utf8) {
    if (UITextField* t = Editing()) t->Insert(utf8);
}

void UISystem::ReadTextInput() {
    InputSystem* in = InputSystem::Find();
    bool backspace = in && in->Keyboard().IsDown("backspace");
    bool enter = in && (in->Keyboard().IsDown("enter") || in->Keyboard().IsDown("numpadEnter"));
    UITextField* t = Editing();
    if (t && !t->IsActiveAndEnabled()) {
        t->EndEdit();
        t = nullptr;
    }
    if (t) {
        if (!typed_.empty()) {
            std::string text = std::move(typed_);
            typed_.clear();
            t->Insert(text);
        }
        if (backspace && !backspaceWasDown_) t->Backspace();
        if (enter && !enterWasDown_) t->EndEdit();
    }
    backspaceWasDown_ = backspace;
    enterWasDown_ = enter;
}

// ---------------------------------------------------------------- layout

void UISystem::AddCanvas(UICanvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), Ref<UICanvas>(canvas)) == canvases_.end())
        canvases_.push_back(canvas);
    layoutDirty_ = true;
}

void UISystem::RemoveCanvas(UICanvas* canvas) {
    std::erase_if(canvases_, [canvas](const Ref<UICanvas>& c) { return c.GetEvenIfDying() == canvas || !c; });
    layoutDirty_ = true;
}

void UISystem::AddSelectable(UISelectable* s) {
    if (std::find(selectables_.begin(), selectables_.end(), Ref<UISelectable>(s)) == selectables_.end())
        selectables_.push_back(s);
}

void UISystem::RemoveSelectable(UISelectable* s) {
    std::erase_if(selectables_, [s](const Ref<UISelectable>& r) { return r.GetEvenIfDying() == s || !r; });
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
    std::erase_if(canvases_, [](const Ref<UICanvas>& c) { return !c; });
    std::vector<UICanvas*> roots;
    for (auto& ref : canvases_) {
        UICanvas* c = ref.Get();
        if (!c->IsActiveAndEnabled()) continue;
        Node* parent = c->GetNode().Parent();
        if (parent && parent->FindInAncestors<UICanvas>()) continue;  // drawn as part of its parent
        roots.push_back(c);
    }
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
    int index = static_cast<int>(elements_.size());
    for (auto& c : node.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        Component* comp = c.get();
        if (auto* g = dynamic_cast<UIGroup*>(comp)) {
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
    int childClip = clip;
    if (scroll) {
        Rect r = Bounds(frame.toScreen, frame.local);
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
        if (!e.blocks || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        if (e.clip >= 0 && !clips_[e.clip].Contains(screen)) continue;
        if (!e.frame.local.Contains(e.toLocal.Apply(screen))) continue;
        return e.node;
    }
    return nullptr;
}

Node* UISystem::HitTest(Vec2 screen) {
    LayoutCurrent();
    return HitTestLaidOut(screen);
}

// ---------------------------------------------------------------- pointers

UISystem::Pointer& UISystem::PointerFor(int id, bool isTouch) {
    for (auto& p : pointers_)
        if (p.id == id) return p;
    Pointer p;
    p.id = id;
    p.isTouch = isTouch;
    pointers_.push_back(std::move(p));
    return pointers_.back();
}

PointerEvent UISystem::EventOf(const Pointer& p, Vec2 delta) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    e.delta = delta;
    e.isTouch = p.isTouch;
    return e;
}

void UISystem::UpdateHover(Pointer& p, Node* hit) {
    Component* enter = FindHandler(hit, kUIPointerEnter);
    Component* old = p.enterTarget.Get();
    if (enter == old) return;
    p.enterTarget = enter;
    PointerEvent e = EventOf(p);
    if (Send(old, [&](UIEventHandler& h) { h.OnPointerExit(e); })) layoutDirty_ = true;
    if (Send(enter, [&](UIEventHandler& h) { h.OnPointerEnter(e); })) layoutDirty_ = true;
}

void UISystem::Press(Pointer& p, Vec2 at) {
    if (layoutDirty_) LayoutCurrent();
    p.down = true;
    p.dragging = false;
    p.position = p.pressPosition = at;
    Node* hit = HitTestLaidOut(at);
    UpdateHover(p, hit);
    Component* down = FindHandler(hit, kUIPointerDown);
    Component* click = FindHandler(hit, kUIPointerClick);
    p.pressTarget = down;
    p.clickTarget = click;
    p.eligibleForClick = click != nullptr;
    p.dragTarget = FindHandler(hit, kUIDrag);
    UISelectable* sel = SelectableAt(hit);
    if (sel && !sel->IsInteractable()) sel = nullptr;
    if (UITextField* t = Editing(); t && t != sel) t->EndEdit();
    SetFocus(sel, false);
    PointerEvent e = EventOf(p);
    if (Send(down, [&](UIEventHandler& h) { h.OnPointerDown(e); })) layoutDirty_ = true;
}

void UISystem::Move(Pointer& p, Vec2 at) {
    Vec2 delta = at - p.position;
    p.position = at;
    if (layoutDirty_) LayoutCurrent();
    UpdateHover(p, HitTestLaidOut(at));
    if (!p.down || delta == Vec2{}) return;
    Component* drag = p.dragTarget.Get();
    if (drag && !p.dragging) {
        bool own = drag == p.pressTarget.Get() || drag == p.clickTarget.Get();
        if (own || Vec2::Distance(at, p.pressPosition) >= kDragThreshold) {
            p.dragging = true;
            PointerEvent e = EventOf(p, delta);
            if (!own) {
                // A drag that belongs to something else (a scroll view) takes the press over.
                Send(p.pressTarget.Get(), [&](UIEventHandler& h) { h.OnPointerUp(e); });
                p.pressTarget = nullptr;
                p.eligibleForClick = false;
            }
            Send(drag, [&](UIEventHandler& h) { h.OnBeginDrag(e); });
            layoutDirty_ = true;
        }
    }
    if (p.dragging) {
        PointerEvent e = EventOf(p, delta);
        if (Send(drag, [&](UIEventHandler& h) { h.OnDrag(e); })) layoutDirty_ = true;
    }
}

void UISystem::Release(Pointer& p, Vec2 at, bool cancel) {
    if (at != p.position) Move(p, at);
    if (layoutDirty_) LayoutCurrent();
    Node* hit = HitTestLaidOut(at);
    PointerEvent e = EventOf(p);
    Component* press = p.pressTarget.Get();
    Component* click = p.eligibleForClick && !cancel ? p.clickTarget.Get() : nullptr;
    Component* drag = p.dragging ? p.dragTarget.Get() : nullptr;
    p.down = p.dragging = p.eligibleForClick = false;
    p.pressTarget = p.clickTarget = p.dragTarget = nullptr;
    if (Send(press, [&](UIEventHandler& h) { h.OnPointerUp(e); })) layoutDirty_ = true;
    if (click && FindHandler(hit, kUIPointerClick) == click)
        if (Send(click, [&](UIEventHandler& h) { h.OnPointerClick(e); })) layoutDirty_ = true;
    if (Send(drag, [&](UIEventHandler& h) { h.OnEndDrag(e); })) layoutDirty_ = true;
    if (layoutDirty_) LayoutCurrent();
    // A finger that lifts is gone; the mouse stays where it is.
    UpdateHover(p, p.isTouch || p.id == kScriptPointerId ? nullptr : HitTestLaidOut(at));
}

bool UISystem::PointerCaptured() const {
    for (auto& p : pointers_)
        if (p.down && (p.pressTarget || p.clickTarget || p.dragTarget)) return true;
    return false;
}

void UISystem::PointerDown(int id, Vec2 at) {
    Pointer& p = PointerFor(id, false);
    if (p.down) Release(p, at, true);
    Press(p, at);
}

void UISystem::PointerMove(int id, Vec2 at) {
    Move(PointerFor(id, false), at);
}

void UISystem::PointerUp(int id, Vec2 at) {
    Pointer& p = PointerFor(id, false);
    if (p.down) Release(p, at, false);
}

bool UISystem::ClickByName(const std::string& nodeName) {
    LayoutCurrent();
    const Element* target = nullptr;
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->node->Name() == nodeName && it->node->Find<UIRect>()) {
            target = &*it;
            break;
        }
    if (!target) return false;
    const Rect& r = target->frame.local;
    Vec2 centre = target->frame.toScreen.Apply({r.x + r.w / 2, r.y + r.h / 2});
    PointerDown(kScriptPointerId, centre);
    PointerUp(kScriptPointerId, centre);
    return true;
}

Vec2 UISystem::PointerScale() const {
    // Window events come in window points; the picture may have more pixels (high-DPI screens).
    RenderSystem* r = RenderSystem::Current();
    if (r && r->Drawing() && platform_ && !platform_->Headless() && platform_->ScreenWidth() > 0 &&
        platform_->ScreenHeight() > 0)
        return {float(r->Width()) / platform_->ScreenWidth(), float(r->Height()) / platform_->ScreenHeight()};
    return {1, 1};
}

void UISystem::ReadPointers() {
    InputSystem* in = InputSystem::Find();
    if (!in) return;
    Vec2 k = PointerScale();
    MouseDevice& mouse = in->Mouse();
    Vec2 at{mouse.Position().x * k.x, mouse.Position().y * k.y};
    Vec2 button, scroll;
    mouse.Read("leftButton", button);
    mouse.Read("scroll", scroll);
    bool down = button.x >= 0.5f;
    // The mouse is a pointer once it has moved or pressed; a headless run's resting mouse is not.
    if (!mouseSeen_ && (at != lastMouse_ || down)) mouseSeen_ = true;
    lastMouse_ = at;
    if (mouseSeen_) {
        Pointer& p = PointerFor(kMousePointerId, false);
        if (down && !p.down) {
            Move(p, at);
            Press(p, at);
        } else if (!down && p.down) {
            Release(p, at, false);
        } else {
            Move(p, at);
        }
        if (scroll != Vec2{}) {
            if (layoutDirty_) LayoutCurrent();
            PointerEvent e = EventOf(p);
            e.scroll = scroll;
            if (Send(FindHandler(HitTestLaidOut(at), kUIScroll), [&](UIEventHandler& h) { h.OnScroll(e); }))
                layoutDirty_ = true;
        }
    }
    uint64_t frame = Engine::Get().time.frameCount;
    for (const Touch& t : in->Touchscreen().ActiveTouches()) {
        Vec2 tp{t.position.x * k.x, t.position.y * k.y};
        Pointer* p = nullptr;
        for (auto& q : pointers_)
            if (q.isTouch && q.id == t.finger) p = &q;
        switch (t.phase) {
            case TouchPhase::Began:
                if (p && p->down) Release(*p, tp, true);
                p = &PointerFor(t.finger, true);
                p->isTouch = true;
                p->position = tp;
                Press(*p, tp);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (p && p->down) Move(*p, tp);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (p && p->down) Release(*p, tp, t.phase == TouchPhase::Canceled);
                break;
            case TouchPhase::None:
                break;
        }
        if (p) p->seenFrame = frame;
    }
    for (auto& p : pointers_)
        if (p.isTouch && p.down && p.seenFrame != frame) Release(p, p.position, true);
    std::erase_if(pointers_, [](const Pointer& p) { return p.isTouch && !p.down; });
}

// ---------------------------------------------------------------- frame

void UISystem::EnsureAttached() {
    RenderSystem* r = RenderSystem::Current();
    if (r == render_ || !r) return;
    if (render_) {
        render_->RemoveOverlayDrawer(drawerId_);
        render_->GetCanvas().RemoveResetListener(resetListenerId_);
    }
    ClearTextures();
    render_ = r;
    drawerId_ = r->AddOverlayDrawer(kOverlayOrder, [this](Canvas& c) { Draw(c); });
    resetListenerId_ = r->GetCanvas().AddResetListener([this] { ClearTextures(); });
}

void UISystem::OnPlatformEvents() {
    if (shutDown_) return;
    EnsureAttached();
    LayoutCurrent();
    ReadPointers();
    bool typing = Editing() != nullptr;
    ReadTextInput();
    ReadNavigation(typing);
}

void UISystem::OnShutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    ClearTextures();
    if (render_) {
        render_->RemoveOverlayDrawer(drawerId_);
        render_->GetCanvas().RemoveResetListener(resetListenerId_);
        render_ = nullptr;
    }
    for (auto& [path, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    if (ttfInited_) TTF_Quit();
    ttfInited_ = false;
    if (platform_ && platformHandler_) platform_->RemoveEventHandler(platformHandler_);
    platformHandler_ = 0;
    navigate_ = submit_ = cancel_ = nullptr;
    defaultActions_.reset();
    elements_.clear();
    graphics_.clear();
}

// ---------------------------------------------------------------- drawing

void UISystem::Draw(Canvas& canvas) {
    if (shutDown_) return;
    ++drawCount_;
    std::erase_if(selectables_, [](const Ref<UISelectable>& s) { return !s; });
    for (auto& ref : std::vector(selectables_))
        if (UISelectable* s = ref.Get(); s && s->IsActiveAndEnabled()) s->RefreshVisuals();
    Layout(canvas.Width(), canvas.Height());
    int applied = -1;
    for (auto& g : graphics_) {
        const Element& e = elements_[g.element];
        if (e.clip != applied) {
            canvas.ClearClips();
            if (e.clip >= 0) canvas.PushClip(clips_[e.clip]);
            applied = e.clip;
        }
        if (e.alpha <= 0) continue;
        g.graphic->Draw(canvas, e.frame, e.alpha, *this);
    }
    if (applied != -1) canvas.ClearClips();
    DrawFocus(canvas);
    DrawCaret(canvas);
    if (drawCount_ % 30 == 0)
        std::erase_if(textCache_,
                      [this](const auto& kv) { return kv.second.lastUsed + kTextKeepDraws < drawCount_; });
}

void UISystem::DrawFocus(Canvas& canvas) {
    UISelectable* f = Focused();
    if (!focusVisible_ || !f || !f->IsActiveAndEnabled()) return;
    const Element* e = ElementOf(f->NodePtr());
    if (!e || e->alpha <= 0) return;
    float ps = uilayout::PixelScale(e->frame.toScreen);
    if (ps <= 0) return;
    float pad = 4 / ps;
    const Rect& r = e->frame.local;
    Rect o{r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
    const Affine2& m = e->frame.toScreen;
    std::vector<Vec2> pts = {m.Apply({o.x, o.y}), m.Apply({o.x + o.w, o.y}), m.Apply({o.x + o.w, o.y + o.h}),
                             m.Apply({o.x, o.y + o.h})};
    Color c = f->focusColor;
    c.a *= e->alpha;
    canvas.DrawPolyline(pts, c, 3, true);
}

void UISystem::DrawCaret(Canvas& canvas) {
    UITextField* t = Editing();
    if (!t || !t->textLabel) return;
    if (std::fmod(Engine::Get().time.unscaledTime, 1.0) >= 0.5) return;  // blinks
    UILabel* label = t->textLabel.Get();
    const Element* e = ElementOf(label->NodePtr());
    if (!e || e->alpha <= 0) return;
    const Rect& tr = label->LastTextRect();
    Vec2 a = e->frame.toScreen.Apply({tr.x + tr.w, tr.y}),
         b = e->frame.toScreen.Apply({tr.x + tr.w, tr.y + tr.h});
    Color c = label->color;
    c.a *= e->alpha;
    canvas.DrawLine(a, b, c, 2);
}

TTF_Font* UISystem::FontFor(const std::string& font) {
    if (auto it = fonts_.find(font); it != fonts_.end()) return it->second;
    if (!ttfInited_) {
        if (TTF_Init() == 0)
            ttfInited_ = true;
        else {
            Log::Warning("UI: no text: {}", TTF_GetError());
            fonts_[font] = nullptr;
            return nullptr;
        }
    }
    std::string file = render_ ? render_->ResolveAsset(font) : font;
    TTF_Font* f = TTF_OpenFont(file.c_str(), 32);
    if (!f) Log::Warning("UI: no font at '{}'; labels using it stay empty", file);
    fonts_[font] = f;
    return f;
}

const Texture* UISystem::TextTexture(Canvas& canvas, const std::string& font, int px, int wrapPx,
                                     UITextAlign align, const std::string& text) {
    std::string key = font;
    key += '\x1f';
    key += std::to_string(px);
    key += '\x1f';
    key += std::to_string(wrapPx);
    key += '\x1f';
    key += std::to_string(static_cast<int>(align));
    key += '\x1f';
    key += text;
    if (auto it = textCache_.find(key); it != textCache_.end()) {
        it->second.lastUsed = drawCount_;
        return it->second.texture.get();
    }
    TTF_Font* f = FontFor(font);
    if (!f || !canvas.Valid()) return nullptr;
    TTF_SetFontSize(f, px);
    TTF_SetFontWrappedAlign(f, align == UITextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : align == UITextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrapPx));
    std::shared_ptr<Texture> tex;
    if (s) {
        tex = canvas.CreateTexture(s);
        SDL_FreeSurface(s);
    }
    if (textCache_.size() >= kTextCacheMax) {
        auto oldest = std::min_element(
            textCache_.begin(), textCache_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        textCache_.erase(oldest);
    }
    // Failures are cached too, so a text that cannot be drawn is not tried every frame.
    auto& entry = textCache_[key];
    entry.texture = std::move(tex);
    entry.lastUsed = drawCount_;
    return entry.texture.get();
}

const Texture* UISystem::LoadTexture(Canvas& canvas, const std::string& path) {
    auto it = resolvedPaths_.find(path);
    if (it == resolvedPaths_.end())
        it = resolvedPaths_.emplace(path, render_ ? render_->ResolveAsset(path) : path).first;
    return canvas.LoadTexture(it->second).get();
}

void UISystem::ClearTextures() {
    textCache_.clear();
}

}  // namespace engine
