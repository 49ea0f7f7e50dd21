/*
 * Implements the behaviour of the widgets and registers their fields for loading. Pointer, submit
 * and navigation events change a widget's value through its setter, which notifies listeners only
 * on a real change; RefreshVisuals then derives the look from the stored value, so it shows silent
 * changes too. Text editing is shared with UISystem, which remembers the one field being edited
 * and sends it input. Scroll views compute the allowed content positions from the current layout
 * on each move.
 */
#include "engine/ui/UIWidgets.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"

namespace engine {

template <>
struct EnumNames<UISliderDirection> {
    static const std::vector<std::pair<const char*, UISliderDirection>>& Table() {
        static const std::vector<std::pair<const char*, UISliderDirection>> t = {
            {"LeftToRight", UISliderDirection::LeftToRight},
            {"RightToLeft", UISliderDirection::RightToLeft},
            {"BottomToTop", UISliderDirection::BottomToTop},
            {"TopToBottom", UISliderDirection::TopToBottom}};
        return t;
    }
};

namespace {

// Shared by button, toggle, slider and text field: a field added here becomes loadable on all
// four.
template <class C>
void SelectableFields(ComponentRegistrar<C>& r) {
    r.template Field<bool>("interactable", &C::interactable);
    r.template Field<bool>("navigable", &C::navigable);
    r.template Field<Ref<UIGraphic>>("targetGraphic", &C::targetGraphic);
    r.template Field<Color>("normalColor", &C::normalColor);
    r.template Field<Color>("hoveredColor", &C::hoveredColor);
    r.template Field<Color>("pressedColor", &C::pressedColor);
    r.template Field<Color>("disabledColor", &C::disabledColor);
    r.template Field<Color>("focusColor", &C::focusColor);
    r.template Field<std::string>("hoveredTexture", &C::hoveredTexture);
    r.template Field<std::string>("pressedTexture", &C::pressedTexture);
    r.template Field<std::string>("disabledTexture", &C::disabledTexture);
}

// UTF-8 code points in `s`.
size_t CodePoints(std::string_view s) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so "aé", three bytes long, counts
    // as 2.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void RegisterUIButton(TypeRegistry& types) {
    RegisterComponent<UIButton>(types, "UIButton", [](auto& r) { SelectableFields(r); });
}

void RegisterUIToggle(TypeRegistry& types) {
    RegisterComponent<UIToggle>(types, "UIToggle", [](auto& r) {
        SelectableFields(r);
        r.Field("isOn", &UIToggle::isOn);
        r.Field("graphic", &UIToggle::graphic);
    });
}

void RegisterUISlider(TypeRegistry& types) {
    RegisterComponent<UISlider>(types, "UISlider", [](auto& r) {
        SelectableFields(r);
        r.Field("minValue", &UISlider::minValue);
        r.Field("maxValue", &UISlider::maxValue);
        r.Field("wholeNumbers", &UISlider::wholeNumbers);
        r.Field("direction", &UISlider::direction);
        r.Field("fillRect", &UISlider::fillRect);
        r.Field("handleRect", &UISlider::handleRect);
        r.Field("navigationStep", &UISlider::navigationStep);
        // Clamped once the range is read, whatever the order of the fields.
        r.Custom("value", [](UISlider& s, const Json& j, LoadContext& ctx, std::string& err) {
            float v = 0;
            if (!FieldCodec<float>::Read(j, v, ctx, err)) return false;
            UISlider* slider = &s;
            // With the default range 0..1, a value of 50 read before a maxValue of 100 would be
            // cut to 1. The setter without notice keeps loading from firing listeners.
            ctx.deferred.push_back([slider, v](std::string&) {
                slider->SetValueWithoutNotify(v);
                return true;
            });
            return true;
        });
    });
}

void RegisterUIScrollView(TypeRegistry& types) {
    RegisterComponent<UIScrollView>(types, "UIScrollView", [](auto& r) {
        r.Field("content", &UIScrollView::content);
        r.Field("horizontal", &UIScrollView::horizontal);
        r.Field("vertical", &UIScrollView::vertical);
        r.Field("scrollSensitivity", &UIScrollView::scrollSensitivity);
    });
}

void RegisterUITextField(TypeRegistry& types) {
    RegisterComponent<UITextField>(types, "UITextField", [](auto& r) {
        SelectableFields(r);
        r.Field("text", &UITextField::text);
        r.Field("characterLimit", &UITextField::characterLimit);
        r.Field("textLabel", &UITextField::textLabel);
        r.Field("placeholder", &UITextField::placeholder);
    });
}

void RegisterUIPointerEvents(TypeRegistry& types) {
    RegisterComponent<UIPointerEvents>(types, "UIPointerEvents", [](auto&) {});
}

// ---------------------------------------------------------------- button

void UIButton::OnPointerClick(const PointerEvent&) {
    // Checked again at the click, since the button may have been disabled after the press.
    if (IsInteractable()) onClick.Invoke();
}

void UIButton::OnSubmit() {
    if (IsInteractable()) onClick.Invoke();
}

// ---------------------------------------------------------------- toggle

void UIToggle::SetIsOn(bool on) {
    if (on == isOn) return;
    // Stored before the notice, so a listener that reads the toggle sees the new state.
    isOn = on;
    onValueChanged.Invoke(on);
}

void UIToggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void UIToggle::OnSubmit() {
    if (IsInteractable()) SetIsOn(!isOn);
}

void UIToggle::RefreshVisuals() {
    UISelectable::RefreshVisuals();
    if (auto* g = graphic.Get()) g->displayAlpha = isOn ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------- slider

float UISlider::Clamped(float v) const {
    // The range may run backwards: minValue 10 and maxValue 0 still clamp to 0..10.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void UISlider::SetValue(float v) {
    float nv = Clamped(v);
    // Compared after clamping, so dragging on past the end of the track sends no further notices.
    if (nv == value_) return;
    value_ = nv;
    onValueChanged.Invoke(nv);
}

void UISlider::SetValueWithoutNotify(float v) {
    value_ = Clamped(v);
}

float UISlider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also holds for a backwards range: from 10 to 0, the value 7 gives (7 - 10) / (0 - 10) = 0.3.
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void UISlider::SetNormalizedValue(float n) {
    SetValue(Lerp(minValue, maxValue, Clamp01(n)));
}

void UISlider::SetFromPointer(Vec2 screen) {
    UIRect* track = nullptr;
    // The handle's parent is tried before the fill's, and a parent without a UIRect is passed
    // over.
    for (const Ref<UIRect>& part : {handleRect, fillRect})
        if (part && part->GetNode().Parent()) {
            track = part->GetNode().Parent()->Find<UIRect>();
            if (track) break;
        }
    if (!track) track = Find<UIRect>();
    if (!track) return;
    Vec2 local;
    if (!track->ScreenToLocal(screen, local)) return;
    Rect r = track->LocalRect();
    bool horizontal =
        direction == UISliderDirection::LeftToRight || direction == UISliderDirection::RightToLeft;
    bool reverse = direction == UISliderDirection::RightToLeft || direction == UISliderDirection::TopToBottom;
    float span = horizontal ? r.w : r.h;
    // A track without length has no position to read, so the value stays.
    if (span == 0) return;
    float t = Clamp01(horizontal ? (local.x - r.x) / span : (local.y - r.y) / span);
    // For RightToLeft on a track 200 wide, a press 50 from the left gives t = 0.25 and a
    // normalized value of 0.75.
    SetNormalizedValue(reverse ? 1 - t : t);
}

void UISlider::OnPointerDown(const PointerEvent& e) {
    UISelectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void UISlider::OnDrag(const PointerEvent& e) {
    // Uses the absolute position rather than the delta, so the value cannot drift away from the
    // pointer.
    if (IsInteractable()) SetFromPointer(e.position);
}

bool UISlider::OnNavigate(UINavDirection d) {
    if (!IsInteractable()) return false;
    bool horizontal =
        direction == UISliderDirection::LeftToRight || direction == UISliderDirection::RightToLeft;
    bool reverse = direction == UISliderDirection::RightToLeft || direction == UISliderDirection::TopToBottom;
    bool along = horizontal ? (d == UINavDirection::Left || d == UINavDirection::Right)
                            : (d == UINavDirection::Up || d == UINavDirection::Down);
    // A move across the axis is reported as not handled, leaving it to the caller.
    if (!along) return false;
    // Reversal swaps the two directions: on a RightToLeft slider, Left raises the normalized
    // value.
    bool up = (d == UINavDirection::Right || d == UINavDirection::Up) != reverse;
    float step = navigationStep * std::fabs(maxValue - minValue);
    // A range of 0..3 with navigationStep 0.1 gives 0.3, which rounds to 0; the minimum of 1 keeps
    // the slider movable.
    if (wholeNumbers) step = std::max(1.0f, std::round(step));
    // The last factor makes "up" mean towards maxValue, even when that is the smaller number. The
    // move counts as handled at the end of the range too.
    SetValue(value_ + (up ? step : -step) * (maxValue >= minValue ? 1 : -1));
    return true;
}

void UISlider::RefreshVisuals() {
    UISelectable::RefreshVisuals();
    float n = NormalizedValue();
    bool horizontal =
        direction == UISliderDirection::LeftToRight || direction == UISliderDirection::RightToLeft;
    bool reverse = direction == UISliderDirection::RightToLeft || direction == UISliderDirection::TopToBottom;
    // At 0.3, a LeftToRight fill spans 0 to 0.3 of its parent and a RightToLeft one 0.7 to 1.
    if (UIRect* fill = fillRect.Get()) {
        if (horizontal)
            fill->SetAnchors({reverse ? 1 - n : 0, 0}, {reverse ? 1 : n, 1});
        else
            fill->SetAnchors({0, reverse ? 1 - n : 0}, {1, reverse ? 1 : n});
    }
    if (UIRect* handle = handleRect.Get()) {
        // Both anchors share this coordinate along the axis, so the handle is tied to a point
        // there and spans the track only across it.
        float p = reverse ? 1 - n : n;
        if (horizontal)
            handle->SetAnchors({p, 0}, {p, 1});
        else
            handle->SetAnchors({0, p}, {1, p});
    }
}

// ---------------------------------------------------------------- scroll view

bool UIScrollView::Ranges(Vec2& lo, Vec2& hi) const {
    UIRect* c = content.Get();
    UIRect* own = Find<UIRect>();
    if (!c || !own || c->GetNode().Parent() != NodePtr()) return false;
    // The viewport gets an identity transform, so the limits come out in the scroll view's own
    // units, whatever its place or scale on screen.
    uilayout::Frame viewport{{}, own->LocalRect()};
    uilayout::Frame cf = uilayout::ChildFrame(viewport, c->GetNode(), c);
    const Rect& l = cf.local;
    // All four corners are mapped and boxed, because a rotated or scaled content may have any
    // corner outermost.
    Vec2 corners[4] = {cf.toScreen.Apply({l.x, l.y}), cf.toScreen.Apply({l.x + l.w, l.y}),
                       cf.toScreen.Apply({l.x + l.w, l.y + l.h}), cf.toScreen.Apply({l.x, l.y + l.h})};
    Vec2 b0 = corners[0], b1 = corners[0];
    for (auto& p : corners) {
        b0 = {std::min(b0.x, p.x), std::min(b0.y, p.y)};
        b1 = {std::max(b1.x, p.x), std::max(b1.y, p.y)};
    }
    const Rect& v = viewport.local;
    Vec2 v0{v.x, v.y}, v1{v.x + v.w, v.y + v.h};
    // The gaps between box and viewport are added to the current position, giving absolute limits.
    // With a viewport of 0..100 in y, content spanning -200..100 and p.y = 0, lo.y is 0 and hi.y
    // is 200: it can travel 200 upwards. Content spanning 60..100 gets lo.y = hi.y = 0 and cannot
    // move.
    Vec2 p = c->AnchoredPosition();
    // Content smaller than the viewport sits at the top left; larger content keeps it covered.
    lo = {p.x + std::min(v1.x - b1.x, v0.x - b0.x), p.y + (v1.y - b1.y)};
    hi = {p.x + (v0.x - b0.x), p.y + std::max(v1.y - b1.y, v0.y - b0.y)};
    return true;
}

Vec2 UIScrollView::NormalizedPosition() const {
    Vec2 lo, hi;
    if (!Ranges(lo, hi)) return {0, 1};
    Vec2 p = content->AnchoredPosition();
    // Measured from hi, where the left or bottom edges meet: with limits 0..200, p.y = 50 gives
    // 0.75. An axis without travel reports left or top.
    return {hi.x > lo.x ? Clamp01((hi.x - p.x) / (hi.x - lo.x)) : 0,
            hi.y > lo.y ? Clamp01((hi.y - p.y) / (hi.y - lo.y)) : 1};
}

void UIScrollView::SetNormalizedPosition(Vec2 n) {
    Vec2 lo, hi;
    if (!Ranges(lo, hi)) return;
    Vec2 p = content->AnchoredPosition();
    // The inverse of NormalizedPosition; an axis that does not scroll keeps its position.
    if (horizontal) p.x = hi.x - Clamp01(n.x) * (hi.x - lo.x);
    if (vertical) p.y = hi.y - Clamp01(n.y) * (hi.y - lo.y);
    content->SetAnchoredPosition(p);
}

void UIScrollView::MoveContent(Vec2 d) {
    Vec2 lo, hi;
    if (!Ranges(lo, hi)) return;
    Vec2 p = content->AnchoredPosition();
    // Clamped even when d is zero, so content left outside the limits by a resize is pulled back
    // by the next move.
    if (horizontal) p.x = Clamp(p.x + d.x, lo.x, hi.x);
    if (vertical) p.y = Clamp(p.y + d.y, lo.y, hi.y);
    content->SetAnchoredPosition(p);
}

void UIScrollView::OnBeginDrag(const PointerEvent& e) {
    UIRect* own = Find<UIRect>();
    // Measured in the viewport's space, not the content's, because the content moves under the
    // pointer during the drag.
    if (!content || !own || !own->ScreenToLocal(e.position, dragStartLocal_)) return;
    dragStartContent_ = content->AnchoredPosition();
}

void UIScrollView::OnDrag(const PointerEvent& e) {
    UIRect* own = Find<UIRect>();
    Vec2 local;
    if (!content || !own || !own->ScreenToLocal(e.position, local)) return;
    // Computed from the start of the drag instead of summing deltas: after pulling past a limit,
    // the content moves again only when the pointer returns to the spot it grabbed.
    Vec2 target = dragStartContent_ + (local - dragStartLocal_);
    MoveContent(target - content->AnchoredPosition());
}

void UIScrollView::OnScroll(const PointerEvent& e) {
    // Wheel up shows what lies above: the content moves down.
    MoveContent(
        {horizontal ? -e.scroll.x * scrollSensitivity : 0, vertical ? -e.scroll.y * scrollSensitivity : 0});
}

// ---------------------------------------------------------------- text field

void UITextField::SetText(std::string t) {
    // Sets the text as given; the character limit and the control-key filter apply only in Insert.
    if (t == text) return;
    text = std::move(t);
    onValueChanged.Invoke(text);
}

bool UITextField::IsEditing() const {
    UISystem* ui = UISystem::Find();
    return ui && ui->Editing() == this;
}

void UITextField::BeginEdit() {
    if (IsEditing() || !IsInteractable()) return;
    UISystem& ui = UISystem::Get();
    // The other field ends first, so its onEndEdit runs before this one takes over.
    if (UITextField* other = ui.Editing()) other->EndEdit();
    ui.SetEditing(this);
}

void UITextField::EndEdit() {
    if (!IsEditing()) return;
    // Cleared before the notice, so the listener finds the field no longer editing and may begin
    // again. The check above keeps a second EndEdit from notifying twice.
    UISystem::Get().SetEditing(nullptr);
    onEndEdit.Invoke(text);
}

void UITextField::Insert(std::string_view utf8) {
    // Bytes from 0x80 up pass the filter, so multi-byte characters survive whole.
    std::string add;
    for (char ch : utf8)
        if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f) add += ch;  // one line, no control keys
    if (add.empty()) return;
    if (characterLimit > 0) {
        size_t room =
            CodePoints(text) >= size_t(characterLimit) ? 0 : size_t(characterLimit) - CodePoints(text);
        size_t n = 0, cut = 0;
        // Stops at the lead byte of the first character that does not fit, so none is split. With
        // limit 5 and text "abc", room is 2 and adding "déf" keeps "dé", three bytes.
        for (; cut < add.size(); ++cut) {
            if ((static_cast<unsigned char>(add[cut]) & 0xC0) != 0x80) {
                if (n == room) break;
                ++n;
            }
        }
        add.resize(cut);
        if (add.empty()) return;
    }
    SetText(text + add);
}

void UITextField::Backspace() {
    if (text.empty()) return;
    // Works on a copy, so SetText sees a difference and notifies. For "né" the loop drops the
    // continuation byte and the next pop the lead byte.
    std::string t = text;
    while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
    if (!t.empty()) t.pop_back();
    SetText(std::move(t));
}

void UITextField::OnPointerClick(const PointerEvent&) {
    BeginEdit();
}

void UITextField::OnSubmit() {
    BeginEdit();
}

void UITextField::RefreshVisuals() {
    UISelectable::RefreshVisuals();
    // Copied at each refresh, so code that writes `text` directly is shown as well.
    if (auto* l = textLabel.Get()) l->text = text;
    if (auto* p = placeholder.Get()) p->displayAlpha = text.empty() && !IsEditing() ? 1.0f : 0.0f;
}

void UITextField::OnDisable() {
    // Otherwise UISystem would go on treating a disabled field as the one being edited.
    EndEdit();
    UISelectable::OnDisable();
}

// ---------------------------------------------------------------- pointer notices

UINotice<const PointerEvent&>* UIPointerEvents::NoticeFor(uint32_t kind) {
    switch (kind) {
        case kUIPointerDown:
            return &onPointerDown;
        case kUIPointerUp:
            return &onPointerUp;
        case kUIPointerClick:
            return &onPointerClick;
        case kUIPointerEnter:
            return &onPointerEnter;
        case kUIPointerExit:
            return &onPointerExit;
        case kUIBeginDrag:
            return &onBeginDrag;
        case kUIDrag:
            return &onDrag;
        case kUIEndDrag:
            return &onEndDrag;
        case kUIScroll:
            return &onScroll;
        default:
            return nullptr;
    }
}

uint32_t UIPointerEvents::HandledEvents() const {
    uint32_t m = 0;
    auto* self = const_cast<UIPointerEvents*>(this);
    // Visits one bit at a time, so kUIPointerDown must stay the lowest pointer kind and kUIScroll
    // the highest. The mask follows the listeners present at the moment of the call.
    for (uint32_t k = kUIPointerDown; k <= kUIScroll; k <<= 1)
        if (auto* n = self->NoticeFor(k); n && n->Count() > 0) m |= k;
    return m;
}

UIPointerEvents& UIPointerEvents::On(Node& node) {
    // Reusing the component lets several callers attach listeners to one node.
    if (auto* e = node.Find<UIPointerEvents>()) return *e;
    return *node.AddComponent<UIPointerEvents>();
}

}  // namespace engine
