/*
 * Builds the interface root with its four layers and places, removes and lists the panels below
 * them. ShowPanel in the header starts a load and calls Attach once the node has arrived.
 * HidePanel undoes either stage: through panelDict for a live panel, through hiddenWhileLoading_
 * for one still on its way. Init has to find the layer nodes before a panel is attached, or the
 * panel gets no layer as its parent.
 */
#include "game/Scripts/Manager/UIManager.h"

#include "engine/ui/UIRect.h"
#include "engine/ui/UIWidgets.h"

namespace game {

UIManager::UIManager() {
    Init();
}

void UIManager::Init() {
    engine::Node* root = ResManager::Instance().Load<engine::Node>("UI/Canvas");
    if (!root) {
        engine::Log::Error("UIManager: the interface root \"UI/Canvas\" could not be loaded");
        return;
    }
    root->SetName("Canvas");
    // The layer references below are looked up once, here, so the root has to survive scene
    // changes for them to stay valid.
    root->MakePersistent();
    canvas = root->Find<engine::UIRect>();
    bottom = root->FindChild("Bottom");
    middle = root->FindChild("Middle");
    top = root->FindChild("Top");
    system = root->FindChild("System");
    if (engine::Node* events = ResManager::Instance().Load<engine::Node>("UI/EventSystem")) {
        events->SetName("EventSystem");
        events->MakePersistent();
    }
}

engine::Node* UIManager::GetLayerFather(UILayer layer) const {
    switch (layer) {
        case UILayer::Bottom:
            return bottom.Get();
        case UILayer::Middle:
            return middle.Get();
        case UILayer::Top:
            return top.Get();
        case UILayer::System:
            return system.Get();
    }
    return nullptr;
}

// A layer value outside the enum falls back to Bottom here, while GetLayerFather answers null. The
// result is null when the node carries no BasePanel; ShowPanel then destroys the node.
BasePanel* UIManager::Attach(engine::Node* node, const std::string& panelName, UILayer layer) {
    engine::Node* father = layer == UILayer::System   ? system.Get()
                           : layer == UILayer::Top    ? top.Get()
                           : layer == UILayer::Middle ? middle.Get()
                                                      : bottom.Get();
    if (father) node->SetParent(father);
    node->SetLocalPosition({0, 0, 0});
    node->SetLocalScale({1, 1, 1});
    if (auto* rect = node->Find<engine::UIRect>()) rect->SetOffsets({0, 0}, {0, 0});
    node->SetName(panelName);
    return node->Find<BasePanel>();
}

void UIManager::HidePanel(const std::string& panelName) {
    // Marked only while a load runs, because its callback is what removes the mark. A mark set
    // without a load would swallow the next show of that name.
    if (loading_.count(panelName)) hiddenWhileLoading_.insert(panelName);
    auto it = panelDict.find(panelName);
    if (it == panelDict.end()) return;
    // The reference is empty when the panel was destroyed by other means; the stale entry is still
    // erased below.
    if (BasePanel* panel = it->second.Get()) {
        panel->HideMe();
        engine::Object::Destroy(&panel->GetNode());
    }
    panelDict.erase(it);
}

std::vector<std::string> UIManager::LivePanels() const {
    std::vector<std::string> names;
    for (auto& [name, panel] : panelDict)
        if (panel) names.push_back(name);
    return names;
}

std::vector<std::string> UIManager::LoadingPanels() const {
    std::vector<std::string> names;
    // A load hidden since counts only for the shows asked for after the hide.
    for (auto& [name, waiting] : loading_)
        if (!hiddenWhileLoading_.count(name) || !waiting.empty()) names.push_back(name);
    return names;
}

// A kind passes only with a single bit set: `type & (type - 1)` clears the lowest bit, so 4 gives
// 4 & 3 = 0, while a mix such as 6 gives 6 & 5 = 4 and is refused.
void UIManager::AddCustomEventListener(engine::Component* control, engine::UIEventKind type,
                                       engine::Callback<void(const engine::PointerEvent&)> callBack) {
    if (!control || !callBack) {
        engine::Log::Warning("AddCustomEventListener: no control or no callback; nothing added.");
        return;
    }
    // One pointer kind only: checked before the node gets a component it would not use.
    if (type < engine::kUIPointerDown || type > engine::kUIScroll || (type & (type - 1)) != 0) {
        engine::Log::Warning("AddCustomEventListener: event kind {} is not one pointer event; nothing added.",
                             static_cast<uint32_t>(type));
        return;
    }
    engine::UIPointerEvents::On(control->GetNode()).NoticeFor(type)->Add(std::move(callBack));
}

}  // namespace game
