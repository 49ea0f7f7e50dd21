#pragma once
// The UI system: lays out the enabled canvases, draws them after the world, routes pointers and
// keyboard/gamepad navigation to the widgets. It joins the engine by itself when the first canvas
// is enabled (or on first use of Get).
//
// Pointers: the mouse (left button) and every touch. Press, release, click (release over the
// widget that was pressed), drag, enter/exit and the wheel go to the nearest component that takes
// the event, at or above the topmost raycast-target graphic under the pointer whose groups block
// the pointer. Drags start at once on the pressed widget itself, else after a few pixels (which
// cancels the click).
//
// Navigation reads three actions: Navigate (a 2D value), Submit and Cancel. Navigate moves the
// focus to the nearest available widget in that direction (repeating while held); Submit sends
// OnSubmit to the focused widget (a button clicks); Cancel sends OnCancel to it and then the
// onCancel notice. A widget is available when it is navigable, interactable and not covered at
// its centre. Without a focus the first move or Submit focuses the top-left available widget.
// The built-in actions: arrows/WASD, dpad, left stick; Enter/space, buttonSouth; Escape, buttonEast.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Canvas.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UILayout.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class InputAction;
class Platform;
class InputActionAsset;
class InputActionMap;
class RenderSystem;
class UICanvas;
class UIGraphic;
class UISelectable;
class UITextField;
enum class UITextAlign;

class UISystem : public System {
public:
    static constexpr int kOverlayOrder = 1000;   // among the renderer's screen-space drawers
    static constexpr float kDragThreshold = 8;   // screen pixels
    static constexpr float kRepeatDelay = 0.4f;  // navigation repeat while held, real seconds
    static constexpr float kRepeatInterval = 0.12f;

    UISystem();
    ~UISystem() override;

    // The current engine's UI system (engine::InstallSystems installs it), or null from Find.
    static UISystem& Get();
    static UISystem* Find();

    // --- navigation input ---
    // Navigate, Submit and Cancel of `map` (enabled here; keep the map alive while it is used);
    // null returns to the built-in actions.
    void UseActionMap(InputActionMap* map);
    void UseActions(InputAction* navigate, InputAction* submit, InputAction* cancel);
    UISelectable* Focused() const;
    // `visible`: whether the focus frame shows (navigation shows it; a pointer press does not).
    void SetFocus(UISelectable* widget, bool visible = true);
    bool FocusVisible() const { return focusVisible_; }
    UINotice<> onCancel;  // after Cancel went to the focused widget (also without one)

    // --- pointer ---
    // The node of the topmost graphic under a screen point that takes the pointer; null for none.
    Node* HitTest(Vec2 screen);
    // Presses and releases at the centre of the active widget named `nodeName` (the topmost of that
    // name), through the pointer router, so whatever covers it gets the click. False when no
    // active widget has that name. Input scripts reach it through ScriptClicks.
    bool ClickByName(const std::string& nodeName);
    // The screen centre of that same widget (input scripts touch it there); false when none.
    bool CentreByName(const std::string& nodeName, Vec2& centre);
    // Where ClickByName would press, in window points (what the platform's pointer events use);
    // none when no active widget has that name.
    std::optional<Vec2> PointOf(const std::string& nodeName);
    // A pointer driven directly (tools, tests): ids other than the mouse's and touches'.
    void PointerDown(int pointerId, Vec2 screen);
    void PointerMove(int pointerId, Vec2 screen);
    void PointerUp(int pointerId, Vec2 screen);
    // Whether any pointer is pressed on something that takes the pointer.
    bool PointerCaptured() const;

    // While suspended (a demo plays behind a menu) no input reaches the widgets: pointers held are
    // let go without a click, navigation is not read, and what is held when the suspension ends is
    // no new press. A press through PointerDown or ClickByName meanwhile is dropped once
    // onSuspendedPress has been told (whoever suspended the interface may end it there).
    void SetInputSuspended(bool suspended);
    bool InputSuspended() const { return suspended_; }
    UINotice<> onSuspendedPress;

    // --- text fields ---
    UITextField* Editing() const;
    void TypeText(std::string_view utf8);  // as if typed on the keyboard

    size_t CachedTextCount() const { return textCache_.size(); }

    void OnPlatformEvents() override;
    void OnShutdown() override;

private:
    // The widgets register themselves and ask for their textures.
    friend class UICanvas;
    friend class UISelectable;
    friend class UITextField;
    friend class UILabel;
    friend class UIImage;

    void SetEditing(UITextField* field);  // the field that takes typed text
    void AddCanvas(UICanvas* canvas);
    void RemoveCanvas(UICanvas* canvas);
    void AddSelectable(UISelectable* s);
    void RemoveSelectable(UISelectable* s);
    // Rendered text (white, tinted when drawn), cached; null when there is no font.
    const Texture* TextTexture(Canvas& canvas, const std::string& font, int pixelSize, int wrapPixels,
                               UITextAlign align, const std::string& text);
    const Texture* LoadTexture(Canvas& canvas, const std::string& path);
    // Draws every canvas (the renderer calls this as a screen-space drawer).
    void Draw(Canvas& canvas);

    // One node below a canvas, in drawing order.
    struct Element {
        Node* node;
        uilayout::Frame frame;
        Affine2 toLocal;
        float alpha;
        bool blocks;
        int clip;  // index into clips_, -1: none
    };
    struct GraphicEntry {
        UIGraphic* graphic;
        int element;
    };
    struct Pointer {
        int id = 0;
        bool down = false, isTouch = false, dragging = false, eligibleForClick = false;
        Vec2 position, pressPosition;
        Ref<Component> enterTarget, pressTarget, clickTarget, dragTarget;
        uint64_t seenFrame = 0;
    };

    void Layout(int screenW, int screenH);
    void LayoutCurrent();  // on the current screen
    void Visit(Node& node, const uilayout::Frame& frame, float alpha, bool blocks, int clip);
    Node* HitTestLaidOut(Vec2 screen) const;
    void EnsureAttached();

    Pointer& PointerFor(int id, bool isTouch);
    void Press(Pointer& p, Vec2 at);
    void Move(Pointer& p, Vec2 at);
    void Release(Pointer& p, Vec2 at, bool cancel);
    void UpdateHover(Pointer& p, Node* hit);
    PointerEvent EventOf(const Pointer& p, Vec2 delta = {}) const;
    void ReadPointers();
    Vec2 PointerScale() const;

    void ReadNavigation(bool typing);
    UINavDirection NavigationDirection() const;  // of the Navigate action as it reads now
    void Navigate(UINavDirection d);
    void Submit();
    void Cancel();
    bool Available(UISelectable* s);
    UISelectable* FirstAvailable();
    void ReadTextInput();

    const Element* ElementOf(const Node* node) const;
    void DrawFocus(Canvas& canvas);
    void DrawCaret(Canvas& canvas);
    TTF_Font* FontFor(const std::string& font);
    void ClearTextures();

    std::vector<Ref<UICanvas>> canvases_;
    std::vector<Ref<UISelectable>> selectables_;
    std::vector<Element> elements_;
    std::vector<GraphicEntry> graphics_;
    std::vector<Rect> clips_;
    bool layoutDirty_ = true;

    std::vector<Pointer> pointers_;
    bool mouseSeen_ = false;
    Vec2 lastMouse_;

    std::unique_ptr<InputActionAsset> defaultActions_;
    InputAction *navigate_ = nullptr, *submit_ = nullptr, *cancel_ = nullptr;
    UINavDirection heldDirection_ = UINavDirection::None;
    double repeatAt_ = 0;
    bool submitWasDown_ = false, cancelWasDown_ = false;
    bool backspaceWasDown_ = false, enterWasDown_ = false;
    Ref<UISelectable> focused_;
    bool focusVisible_ = false;
    Ref<UITextField> editing_;
    std::string typed_;

    RenderSystem* render_ = nullptr;
    int drawerId_ = 0, resetListenerId_ = 0;
    Platform* platform_ = nullptr;
    int platformHandler_ = 0;
    bool ttfInited_ = false;
    std::unordered_map<std::string, TTF_Font*> fonts_;
    struct TextEntry {
        std::shared_ptr<Texture> texture;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, TextEntry> textCache_;
    std::unordered_map<std::string, std::string> resolvedPaths_;
    uint64_t drawCount_ = 0;
    bool shutDown_ = false;
    bool suspended_ = false;
};

}  // namespace engine
