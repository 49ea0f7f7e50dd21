/*
 * Turns the Navigate, Submit and Cancel actions into focus changes and widget events.
 * ReadNavigation compares what is held now with what was held at the last read, so a press acts
 * once and a held direction repeats on a timer. Targets are chosen from the laid-out elements in
 * screen pixels, and a widget must pass Available before its element is used. Code that hands
 * control to a widget sets layoutDirty_ afterwards, because the handler may have moved or hidden
 * something, and the next Available call then lays out again.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UISelectable.h"
#include "engine/ui/UISystemInternal.h"
#include "engine/ui/UIWidgets.h"

namespace engine {

using uisystem::FindHandler;
using uisystem::Send;

// ---------------------------------------------------------------- navigation input

void UISystem::UseActionMap(InputActionMap* map) {
    if (!map) {
        if (!defaultActions_) {
            UseActions(nullptr, nullptr, nullptr);
            return;
        }
        // The map and action names have to match the built-in JSON in UISystem.cpp; rename them in
        // both places.
        InputActionMap* ui = defaultActions_->FindActionMap("UI");
        UseActions(ui->FindAction("Navigate"), ui->FindAction("Submit"), ui->FindAction("Cancel"));
        return;
    }
    InputAction* n = map->FindAction("Navigate");
    InputAction* s = map->FindAction("Submit");
    InputAction* c = map->FindAction("Cancel");
    // A missing action is only warned about. It stays null, and the readers below treat null as
    // not pressed.
    if (!n || !s || !c)
        Log::Warning("UI: the action map '{}' lacks{}{}{}", map->Name(), n ? "" : " Navigate",
                     s ? "" : " Submit", c ? "" : " Cancel");
    UseActions(n, s, c);
}

void UISystem::UseActions(InputAction* navigate, InputAction* submit, InputAction* cancel) {
    // Whether the built-in set stays on is judged by `navigate` alone. Disabling comes before the
    // loop that enables, so a built-in action passed beside a foreign `navigate` is switched on
    // again.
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

UINavDirection UISystem::NavigationDirection() const {
    Vec2 v = navigate_ && navigate_->enabled() ? navigate_->ReadVector2() : Vec2{};
    // The larger axis must reach 0.5, and a tie goes to the horizontal: (0.4, 0.45) gives None,
    // (0.6, -0.6) Right, (0.3, -0.8) Down.
    if (std::max(std::fabs(v.x), std::fabs(v.y)) < 0.5f) return UINavDirection::None;
    if (std::fabs(v.x) >= std::fabs(v.y)) return v.x > 0 ? UINavDirection::Right : UINavDirection::Left;
    return v.y > 0 ? UINavDirection::Up : UINavDirection::Down;
}

void UISystem::SetInputSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    if (suspended) {
        for (auto& p : pointers_)
            if (p.down) Release(p, p.position, true);
        return;
    }
    // Held through the suspension: no press, and a held direction waits as if it had just begun.
    submitWasDown_ = submit_ && submit_->enabled() && submit_->IsPressed();
    cancelWasDown_ = cancel_ && cancel_->enabled() && cancel_->IsPressed();
    heldDirection_ = NavigationDirection();
    repeatAt_ = Engine::Get().time.unscaledTime + kRepeatDelay;
}

void UISystem::ReadNavigation(bool typing) {
    UINavDirection d = NavigationDirection();
    // The parameter covers a field whose edit ended earlier in this frame, editing_ one that is
    // being edited now.
    typing = typing || editing_;
    if (typing) d = UINavDirection::None;  // the keys are typing
    double now = Engine::Get().time.unscaledTime;
    if (d != UINavDirection::None) {
        // A right press at 10.0 s moves at once, then at about 10.4, 10.52 and 10.64. The next
        // time is counted from `now`, so a long frame yields one move, not a burst to catch up.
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
    // Updated while typing too, so an Enter still held after the edit has ended does not count as
    // a press later.
    submitWasDown_ = submit;
    bool cancel = cancel_ && cancel_->enabled() && cancel_->IsPressed();
    // Not held back by typing: Cancel is also the way out of an edit.
    if (cancel && !cancelWasDown_) Cancel();
    cancelWasDown_ = cancel;
}

// A linear search; null for a node that was not laid out. The pointer goes into elements_, so
// don't keep it across a layout.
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
    // No hit means nothing covers the centre, which is fine for a widget without a raycast
    // graphic. A hit on the widget's own node or on one below it, such as its image, counts as the
    // widget itself.
    return !hit || hit == s->NodePtr() || hit->IsDescendantOf(s->NodePtr());
}

UISelectable* UISystem::FirstAvailable() {
    UISelectable* best = nullptr;
    Vec2 bestAt;
    for (auto& ref : selectables_) {
        UISelectable* s = ref.Get();
        if (!Available(s)) continue;
        // Fetched after Available, which may have laid out again and which guarantees that the
        // element exists.
        const Element* e = ElementOf(s->NodePtr());
        const Rect& r = e->frame.local;
        Vec2 c = e->frame.toScreen.Apply({r.x + r.w / 2, r.y + r.h / 2});
        // Smaller y is higher on the screen, and centres within half a pixel count as one row.
        // After (300, 100), a widget at (100, 100.3) wins by being further left.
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
        // The move is spent on placing the focus. With no widget available this clears it.
        SetFocus(FirstAvailable(), true);
        return;
    }
    focusVisible_ = true;
    if (f->OnNavigate(d)) {
        layoutDirty_ = true;
        return;
    }
    // Screen y grows downwards, so Up is negative here although it is positive in the action's
    // value.
    Vec2 dir = d == UINavDirection::Left    ? Vec2{-1, 0}
               : d == UINavDirection::Right ? Vec2{1, 0}
               : d == UINavDirection::Up    ? Vec2{0, -1}
                                            : Vec2{0, 1};
    // Does not check for a missing element; call it only for widgets that Available has just
    // accepted.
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
        // Drops widgets beside or behind the focus, and one at the same centre, which would make
        // the score divide by zero.
        if (along <= 1e-3f) continue;
        // Nearer and better aligned wins: along / |v|^2 is cos(angle) / distance.
        float score = along / v.SqrLength();
        // Going right from (0, 0), a widget at (100, 0) scores 0.01. One at (60, 60) scores 0.0083
        // and loses, while one at (40, 40) scores 0.0125 and wins. On a tie the earlier in
        // selectables_ stays.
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
    // The search starts at the widget's node and climbs, so a parent can take the Submit when the
    // widget does not.
    if (Send(FindHandler(f->NodePtr(), kUISubmit), [](UIEventHandler& h) { h.OnSubmit(); }))
        layoutDirty_ = true;
}

void UISystem::Cancel() {
    // An open edit uses up the Cancel: neither the focused widget nor onCancel hears of it.
    if (UITextField* t = Editing()) {
        t->EndEdit();
        return;
    }
    // Asks less than Submit does: a widget that is covered or not interactable still gets the
    // Cancel.
    if (UISelectable* f = Focused(); f && f->IsActiveAndEnabled())
        if (Send(FindHandler(f->NodePtr(), kUICancel), [](UIEventHandler& h) { h.OnCancel(); }))
            layoutDirty_ = true;
    onCancel.Invoke();
    layoutDirty_ = true;
}

}  // namespace engine
