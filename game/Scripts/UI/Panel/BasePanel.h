#pragma once
// Base of every panel: the child controls by object name, and three handlers that receive the name
// of the button, toggle or slider that changed.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace game {

class BasePanel : public engine::Component {
public:
    std::map<std::string, std::vector<engine::Ref<engine::Component>>> controlDict;

    void OnCreate() override;

    template <class T>
    T* GetControl(const std::string& objName) {
        auto it = controlDict.find(objName);
        if (it != controlDict.end())
            for (auto& c : it->second)
                if (auto* t = dynamic_cast<T*>(c.Get())) return t;
        engine::Log::Error("(BasePanel.GetControl) Control not found: " + objName);
        return nullptr;
    }

    virtual void ShowMe();
    virtual void HideMe();

    virtual void OnClick(const std::string& objName) { (void)objName; }
    virtual void OnToggle(const std::string& objName, bool value) { (void)objName, (void)value; }
    virtual void OnSliderValueChange(const std::string& objName, float value) { (void)objName, (void)value; }

protected:
    template <class T>
    void FindAllChildrenControls();
};

}  // namespace game
