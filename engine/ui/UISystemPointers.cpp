/*
 * Turns mouse, touch and scripted pointer input into widget events. ReadPointers samples the
 * devices, while PointerDown, PointerMove and PointerUp take explicit positions; both paths run
 * through Press, Move and Release on the records in pointers_. Press stores the handlers that will
 * get the press, click and drag, Move works on them, and Release clears them. Hit tests read the
 * last layout, so these three lay out again first whenever layoutDirty_ is set, as it is after a
 * delivered event.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/automation/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISelectable.h"
#include "engine/ui/UISystemInternal.h"
#include "engine/ui/UIWidgets.h"

namespace engine {

using uisystem::FindHandler;
using uisystem::Send;

namespace {

// Walks from the node up through its parents to the nearest active, enabled selectable.
// Interactability is left to Press, so a non-interactable selectable still hides those above it.
UISelectable* SelectableAt(Node* from) {
    for (Node* n = from; n; n = n->Parent())
        for (auto& c : n->Components())
            if (auto* s = dynamic_cast<UISelectable*>(c.get()); s && s->IsActiveAndEnabled()) return s;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- pointers

UISystem::Pointer& UISystem::PointerFor(int id, bool isTouch) {
    // Matches by id alone; isTouch counts only for a new record. The reference points into
    // pointers_, so don't hold it while records are added or erased.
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

// Compares handlers, not nodes: moving between two nodes that resolve to the same handler sends
// nothing. The old handler's exit comes before the new one's enter.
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
    // The three targets are looked up separately and may differ: over a button inside a scroll
    // view, the click can belong to the button and the drag to the scroll view.
    Component* down = FindHandler(hit, kUIPointerDown);
    Component* click = FindHandler(hit, kUIPointerClick);
    p.pressTarget = down;
    p.clickTarget = click;
    p.eligibleForClick = click != nullptr;
    p.dragTarget = FindHandler(hit, kUIDrag);
    UISelectable* sel = SelectableAt(hit);
    // A non-interactable selectable counts as none, so pressing it clears the focus and ends any
    // text editing.
    if (sel && !sel->IsInteractable()) sel = nullptr;
    if (UITextField* t = Editing(); t && t != sel) t->EndEdit();
    SetFocus(sel, false);
    PointerEvent e = EventOf(p);
    if (Send(down, [&](UIEventHandler& h) { h.OnPointerDown(e); })) layoutDirty_ = true;
}

void UISystem::Move(Pointer& p, Vec2 at) {
    // Must be taken before the position is overwritten.
    Vec2 delta = at - p.position;
    p.position = at;
    if (layoutDirty_) LayoutCurrent();
    UpdateHover(p, HitTestLaidOut(at));
    // Hover above is refreshed even without movement, since the layout may have shifted under a
    // resting pointer; dragging needs a held pointer and a real movement.
    if (!p.down || delta == Vec2{}) return;
    Component* drag = p.dragTarget.Get();
    if (drag && !p.dragging) {
        // A handler that also took the press or click, as a slider does, drags from the first
        // movement; any other must wait for kDragThreshold, so a slightly shaky click stays a
        // click.
        bool own = drag == p.pressTarget.Get() || drag == p.clickTarget.Get();
        if (own || Vec2::Distance(at, p.pressPosition) >= kDragThreshold) {
            p.dragging = true;
            PointerEvent e = EventOf(p, delta);
            if (!own) {
                // A drag that belongs to something else (a scroll view) takes the press over.
                Send(p.pressTarget.Get(), [&](UIEventHandler& h) { h.OnPointerUp(e); });
                // Already sent its pointer-up, so Release must not send a second one.
                p.pressTarget = nullptr;
                p.eligibleForClick = false;
            }
            Send(drag, [&](UIEventHandler& h) { h.OnBeginDrag(e); });
            layoutDirty_ = true;
        }
    }
    // Also runs in the call that began the drag, so OnBeginDrag is followed at once by OnDrag with
    // the same delta.
    if (p.dragging) {
        PointerEvent e = EventOf(p, delta);
        if (Send(drag, [&](UIEventHandler& h) { h.OnDrag(e); })) layoutDirty_ = true;
    }
}

void UISystem::Release(Pointer& p, Vec2 at, bool cancel) {
    // Catches up on a last jump, so hover and drag see the final position before the release.
    if (at != p.position) Move(p, at);
    if (layoutDirty_) LayoutCurrent();
    Node* hit = HitTestLaidOut(at);
    PointerEvent e = EventOf(p);
    Component* press = p.pressTarget.Get();
    // A cancel drops only the click; pointer-up and end-drag are still sent, so handlers can
    // finish what they began.
    Component* click = p.eligibleForClick && !cancel ? p.clickTarget.Get() : nullptr;
    Component* drag = p.dragging ? p.dragTarget.Get() : nullptr;
    // State is cleared before any handler runs, with the targets kept in locals, so handlers see a
    // pointer that is already released.
    p.down = p.dragging = p.eligibleForClick = false;
    p.pressTarget = p.clickTarget = p.dragTarget = nullptr;
    if (Send(press, [&](UIEventHandler& h) { h.OnPointerUp(e); })) layoutDirty_ = true;
    // Clicks only if the release lands on the same click handler as the press.
    if (click && FindHandler(hit, kUIPointerClick) == click)
        if (Send(click, [&](UIEventHandler& h) { h.OnPointerClick(e); })) layoutDirty_ = true;
    if (Send(drag, [&](UIEventHandler& h) { h.OnEndDrag(e); })) layoutDirty_ = true;
    if (layoutDirty_) LayoutCurrent();
    // A finger that lifts is gone; the mouse stays where it is.
    UpdateHover(p, p.isTouch || p.id == kScriptPointerId ? nullptr : HitTestLaidOut(at));
}

// A press that found no handler does not count as captured.
bool UISystem::PointerCaptured() const {
    for (auto& p : pointers_)
        if (p.down && (p.pressTarget || p.clickTarget || p.dragTarget)) return true;
    return false;
}

void UISystem::PointerDown(int id, Vec2 at) {
    if (suspended_) {
        onSuspendedPress.Invoke();
        return;
    }
    Pointer& p = PointerFor(id, false);
    // A second press without a release between them cancels the first, which gets its pointer-up
    // but no click.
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

bool UISystem::CentreByName(const std::string& nodeName, Vec2& centre) {
    LayoutCurrent();
    // Searches from the back, so of several elements with the same name the last one laid out
    // wins. On failure centre is left unchanged.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->node->Name() == nodeName && it->node->Find<UIRect>()) {
            const Rect& r = it->frame.local;
            centre = it->frame.toScreen.Apply({r.x + r.w / 2, r.y + r.h / 2});
            return true;
        }
    return false;
}

// True means the node was found and pressed at its centre, not that it got the click: another
// element there may take it, or the system may be suspended.
bool UISystem::ClickByName(const std::string& nodeName) {
    Vec2 centre;
    if (!CentreByName(nodeName, centre)) return false;
    PointerDown(kScriptPointerId, centre);
    PointerUp(kScriptPointerId, centre);
    return true;
}

std::optional<Vec2> UISystem::PointOf(const std::string& nodeName) {
    Vec2 centre;
    if (!CentreByName(nodeName, centre)) return std::nullopt;
    Vec2 k = PointerScale();
    // Undoes the scaling in ReadPointers: with a scale of 2, a centre at (400, 300) becomes the
    // window point (200, 150).
    return Vec2{centre.x / k.x, centre.y / k.y};
}

Vec2 UISystem::PointerScale() const {
    // Window events come in window points; the picture may have more pixels (high-DPI screens).
    RenderSystem* r = RenderSystem::Current();
    // A picture 1600 wide in a window 800 wide gives 2. The size checks also prevent a division by
    // zero.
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
        // The wheel goes to whatever lies under the mouse, with no press needed.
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
        Vec2 tp = t.position;  // touches come in the pixels drawn already
        // Stays null for a finger with no record, so its moves and end are ignored until a Began.
        Pointer* p = nullptr;
        for (auto& q : pointers_)
            if (q.isTouch && q.id == t.finger) p = &q;
        switch (t.phase) {
            case TouchPhase::Began:
                // A finger that begins again while still held has its old press cancelled first.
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
        // Stamps the finger as reported this frame, for the check after the loop.
        if (p) p->seenFrame = frame;
    }
    // A held finger missing from this frame's touches is cancelled where it last was, so no press
    // stays stuck.
    for (auto& p : pointers_)
        if (p.isTouch && p.down && p.seenFrame != frame) Release(p, p.position, true);
    // Lifted fingers are dropped only here, after the loops that hold pointers into the container;
    // mouse and script records stay.
    std::erase_if(pointers_, [](const Pointer& p) { return p.isTouch && !p.down; });
}

}  // namespace engine
