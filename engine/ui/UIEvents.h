#pragma once
// What widgets send and receive: notice lists for clicks and value changes, the pointer event, and
// the handler interface through which the pointer router and keyboard/gamepad navigation reach
// components.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Math.h"

namespace engine {

// One widget notice (a click, a value change): listeners are called in the order they were added.
// Listeners with (target, method) identity are removed by building the same binding again.
template <class... Args>
class UINotice {
public:
    using Listener = Callback<void(Args...)>;
    void Add(Listener listener) { listeners_.push_back(std::move(listener)); }
    // Removes the last listener equal to `listener`; none: nothing.
    void Remove(const Listener& listener) {
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
            if (*it == listener) {
                listeners_.erase(std::next(it).base());
                return;
            }
    }
    void RemoveAll() { listeners_.clear(); }
    bool Contains(const Listener& listener) const {
        return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
    }
    size_t Count() const { return listeners_.size(); }
    // A listener may add or remove listeners; this call still reaches exactly the ones present now.
    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy) l(args...);
    }

private:
    std::vector<Listener> listeners_;
};

// Pointer ids: the mouse, script clicks, and touches by finger number (0..9).
constexpr int kMousePointerId = -1;
constexpr int kScriptPointerId = -2;

struct PointerEvent {
    int pointerId = kMousePointerId;
    Vec2 position;       // screen pixels of the drawn frame, origin top left
    Vec2 pressPosition;  // where this pointer went down
    Vec2 delta;          // movement since this pointer's last event
    Vec2 scroll;         // wheel steps (scroll events only)
    bool isTouch = false;
};

// The event kinds a handler takes; the router sends each kind to the nearest component at or above
// the hit node that takes it.
enum UIEventKind : uint32_t {
    kUIPointerDown = 1u << 0,
    kUIPointerUp = 1u << 1,
    kUIPointerClick = 1u << 2,  // release over the widget that was pressed
    kUIPointerEnter = 1u << 3,
    kUIPointerExit = 1u << 4,
    kUIBeginDrag = 1u << 5,
    kUIDrag = 1u << 6,
    kUIEndDrag = 1u << 7,
    kUIScroll = 1u << 8,
    kUISubmit = 1u << 9,   // navigation: Submit on the focused widget
    kUICancel = 1u << 10,  // navigation: Cancel on the focused widget
};

enum class UINavDirection { None, Left, Right, Up, Down };

// Mixed into components that take UI events. Pointer-up goes to the component that took the
// pointer-down; drags go to the component found at the press.
class UIEventHandler {
public:
    virtual ~UIEventHandler() = default;
    virtual uint32_t HandledEvents() const = 0;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnScroll(const PointerEvent&) {}
    virtual void OnSubmit() {}
    virtual void OnCancel() {}
};

}  // namespace engine
