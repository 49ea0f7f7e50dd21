#pragma once
// The widgets: button, toggle, slider, scroll view, single-line text field, and the pointer-notice
// component for anything else that wants presses and releases.
#include <string>

#include "engine/ui/UIEvents.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISelectable.h"

namespace engine {

// Click notice on a release over the button that was pressed, and on Submit while focused.
class UIButton : public UISelectable {
public:
    UINotice<> onClick;

    uint32_t HandledEvents() const override {
        return UISelectable::HandledEvents() | kUIPointerClick | kUISubmit;
    }
    void OnPointerClick(const PointerEvent&) override;
    void OnSubmit() override;
};

// On or off; a click or Submit flips it. `graphic` (the check mark) shows only while it is on.
class UIToggle : public UISelectable {
public:
    bool isOn = false;
    Ref<UIGraphic> graphic;
    UINotice<bool> onValueChanged;  // once per change

    bool IsOn() const { return isOn; }
    void SetIsOn(bool on);  // notifies when it changes
    void SetIsOnWithoutNotify(bool on) { isOn = on; }

    uint32_t HandledEvents() const override {
        return UISelectable::HandledEvents() | kUIPointerClick | kUISubmit;
    }
    void OnPointerClick(const PointerEvent&) override;
    void OnSubmit() override;

protected:
    void RefreshVisuals() override;
};

enum class UISliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue (0..1 by default), set by pressing or dragging along the
// track (the handle's parent, else the fill's parent, else the slider itself) and by navigating
// along its axis while focused. The fill is anchored from the start to the value, the handle at it.
class UISlider : public UISelectable {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    UISliderDirection direction = UISliderDirection::LeftToRight;
    Ref<UIRect> fillRect, handleRect;
    float navigationStep = 0.1f;     // of the range, per navigation move
    UINotice<float> onValueChanged;  // once per change of the value

    float Value() const { return value_; }
    void SetValue(float v);  // clamped (and rounded for wholeNumbers); notifies when it changes
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    uint32_t HandledEvents() const override {
        return UISelectable::HandledEvents() | kUIBeginDrag | kUIDrag | kUIEndDrag;
    }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    bool OnNavigate(UINavDirection d) override;

protected:
    void RefreshVisuals() override;

private:
    float Clamped(float v) const;
    void SetFromPointer(Vec2 screen);
    float value_ = 0;
};

// A clipping viewport (its own rectangle) over `content`, a direct child moved by dragging and by
// the mouse wheel and kept covering the viewport. The children draw and take the pointer only
// inside the viewport.
class UIScrollView : public Component, public UIEventHandler {
public:
    Ref<UIRect> content;
    bool horizontal = false, vertical = true;
    float scrollSensitivity = 60;  // canvas units per wheel step

    // 0..1 per axis: x from the left edge, y from the bottom (1 = scrolled to the top).
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 n);

    uint32_t HandledEvents() const override { return kUIBeginDrag | kUIDrag | kUIEndDrag | kUIScroll; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnScroll(const PointerEvent& e) override;

private:
    void MoveContent(Vec2 localDelta);
    bool Ranges(Vec2& lo, Vec2& hi) const;  // allowed content positions per axis
    Vec2 dragStartContent_, dragStartLocal_;
};

// A single-line text field. A click or Submit starts editing; typed text is appended, backspace
// removes the last character, Enter (or Cancel, or a press elsewhere) ends editing.
class UITextField : public UISelectable {
public:
    std::string text;
    int characterLimit = 0;  // in characters; 0: none
    Ref<UILabel> textLabel;
    Ref<UIGraphic> placeholder;  // shown while the field is empty and not being edited
    UINotice<const std::string&> onValueChanged;
    UINotice<const std::string&> onEndEdit;

    const std::string& GetText() const { return text; }
    void SetText(std::string t);  // notifies when it changes
    bool IsEditing() const;
    void BeginEdit();
    void EndEdit();
    // Editing input (the UI system feeds typed text and backspace here).
    void Insert(std::string_view utf8);
    void Backspace();

    uint32_t HandledEvents() const override {
        return UISelectable::HandledEvents() | kUIPointerClick | kUISubmit;
    }
    void OnPointerClick(const PointerEvent&) override;
    void OnSubmit() override;
    void OnDisable() override;

protected:
    void RefreshVisuals() override;
};

// Pointer notices for a node that asks for them (touch buttons, custom controls): each kind with a
// listener is taken here; kinds without listeners pass on to the widgets above.
class UIPointerEvents : public Component, public UIEventHandler {
public:
    UINotice<const PointerEvent&> onPointerDown, onPointerUp, onPointerClick, onPointerEnter, onPointerExit,
        onBeginDrag, onDrag, onEndDrag, onScroll;

    // The notice of one kind (one UIEventKind bit; null for Submit, Cancel or a mix).
    UINotice<const PointerEvent&>* NoticeFor(uint32_t kind);
    // The node's pointer-notice component, added if it has none.
    static UIPointerEvents& On(Node& node);

    uint32_t HandledEvents() const override;
    void OnPointerDown(const PointerEvent& e) override { onPointerDown.Invoke(e); }
    void OnPointerUp(const PointerEvent& e) override { onPointerUp.Invoke(e); }
    void OnPointerClick(const PointerEvent& e) override { onPointerClick.Invoke(e); }
    void OnPointerEnter(const PointerEvent& e) override { onPointerEnter.Invoke(e); }
    void OnPointerExit(const PointerEvent& e) override { onPointerExit.Invoke(e); }
    void OnBeginDrag(const PointerEvent& e) override { onBeginDrag.Invoke(e); }
    void OnDrag(const PointerEvent& e) override { onDrag.Invoke(e); }
    void OnEndDrag(const PointerEvent& e) override { onEndDrag.Invoke(e); }
    void OnScroll(const PointerEvent& e) override { onScroll.Invoke(e); }
};

}  // namespace engine
