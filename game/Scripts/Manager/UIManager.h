#pragma once
// The panel manager: one persistent interface root with four layers, panels loaded by name on
// demand, at most one live panel per name.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"
#include "game/Scripts/Manager/ResManager.h"
#include "game/Scripts/Manager/Singleton.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace engine {
class UIRect;
}

namespace game {

enum class UILayer : int32_t { Bottom = 0, Middle = 1, Top = 2, System = 3 };

class UIManager : public Singleton<UIManager> {
public:
    UIManager();

    std::map<std::string, engine::Ref<BasePanel>> panelDict;
    engine::Ref<engine::UIRect> canvas;
    engine::Ref<engine::Node> bottom, middle, top, system;

    void Init();
    engine::Node* GetLayerFather(UILayer layer) const;

    // Shows a live panel again, or loads it. On a first show `callBack` runs before the panel is
    // registered and `callBackNoPara` after; on a repeated show both run at once, the no-argument
    // one first. A show while the same panel is still loading waits for that load.
    template <class T = BasePanel>
    void ShowPanel(const std::string& panelName, UILayer layer = UILayer::Middle,
                   engine::Callback<void()> callBackNoPara = {}, engine::Callback<void(T*)> callBack = {}) {
        if (auto it = panelDict.find(panelName); it != panelDict.end() && it->second) {
            BasePanel* panel = it->second.Get();
            panel->ShowMe();
            if (callBackNoPara) callBackNoPara();
            if (callBack) callBack(dynamic_cast<T*>(panel));
            return;
        }
        if (auto pending = loading_.find(panelName); pending != loading_.end()) {
            pending->second.push_back([this, panelName, layer, callBackNoPara, callBack] {
                ShowPanel<T>(panelName, layer, callBackNoPara, callBack);
            });
            return;
        }
        loading_[panelName];
        ResManager::Instance().LoadAsync<engine::Node>(
            "UI/Panel/" + panelName, [this, panelName, layer, callBackNoPara, callBack](engine::Node* node) {
                auto waiting = std::move(loading_[panelName]);
                loading_.erase(panelName);
                if (hiddenWhileLoading_.erase(panelName)) {
                    // Hidden before it arrived: it never shows; shows asked for since load anew.
                    if (node) engine::Object::Destroy(node);
                    for (auto& w : waiting) w();
                    return;
                }
                BasePanel* panel = node ? Attach(node, panelName, layer) : nullptr;
                T* typed = panel ? dynamic_cast<T*>(panel) : nullptr;
                if (!typed) {
                    if (node) engine::Object::Destroy(node);
                    engine::Log::Warning("ShowPanel: '" + panelName +
                                         "' has no panel template of the asked kind");
                    return;
                }
                if (callBack) callBack(typed);
                typed->ShowMe();
                panelDict[panelName] = typed;
                if (callBackNoPara) callBackNoPara();
                for (auto& w : waiting) w();
            });
    }

    // Removes the live panel of that name; one still loading is dropped when it arrives.
    void HidePanel(const std::string& panelName);

    template <class T = BasePanel>
    T* GetPanel(const std::string& panelName) {
        auto it = panelDict.find(panelName);
        if (it == panelDict.end() || !it->second) {
            engine::Log::Warning(panelName + " not found");
            return nullptr;
        }
        return dynamic_cast<T*>(it->second.Get());
    }

    // Adds `callBack` for one pointer-event kind on the control's node, giving the node its pointer
    // notices first if it has none. A missing control or callback, or a kind that is not one pointer
    // event (Submit, Cancel, a mix), is refused with a warning and changes nothing.
    static void AddCustomEventListener(engine::Component* control, engine::UIEventKind type,
                                       engine::Callback<void(const engine::PointerEvent&)> callBack);

    // Names of the live panels, in name order (traces use it).
    std::vector<std::string> LivePanels() const;
    // Names of the panels asked for and still loading, in name order.
    std::vector<std::string> LoadingPanels() const;

private:
    BasePanel* Attach(engine::Node* node, const std::string& panelName, UILayer layer);
    std::map<std::string, std::vector<std::function<void()>>> loading_;
    std::set<std::string> hiddenWhileLoading_;
};

}  // namespace game
