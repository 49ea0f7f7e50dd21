#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void EventCenter::AddEventListener(const std::string& eventName, const Action& action) {
    if (eventName.empty() || !action) {
        engine::Log::Warning("AddEventListener: invalid parameter(s).");
        return;
    }
    auto it = eventDict.find(eventName);
    if (it == eventDict.end()) {
        eventDict.emplace(eventName, std::make_unique<EventInfo<>>(action));
        return;
    }
    if (auto* info = dynamic_cast<EventInfo<>*>(it->second.get())) {
        if (!info->Contains(action)) info->Actions.push_back(action);
        return;
    }
    engine::Log::Warning("Event '" + eventName + "' do not contain action'");
}

void EventCenter::RemoveEventListener(const std::string& eventName, const Action& action) {
    if (eventName.empty() || !action) {
        engine::Log::Warning("RemoveEventListener: invalid parameter(s).");
        return;
    }
    auto it = eventDict.find(eventName);
    if (it == eventDict.end()) return;
    auto* info = dynamic_cast<EventInfo<>*>(it->second.get());
    if (!info) {
        eventDict.erase(it);
        return;
    }
    Erase(info->Actions, action);
    if (info->Actions.empty()) eventDict.erase(it);
}

void EventCenter::EventTrigger(const std::string& eventName) {
    if (eventName.empty()) return;
    TraceRaisedEvent(eventName);
    auto it = eventDict.find(eventName);
    if (it == eventDict.end()) {
        engine::Log::Error("Can not trigger event: " + eventName + "because it does not exist.");
        return;
    }
    auto* info = dynamic_cast<EventInfo<>*>(it->second.get());
    if (!info) {
        engine::Log::Error("Can not trigger event: " + eventName + "because it is null.");
        return;
    }
    auto actions = info->Actions;
    for (auto& a : actions) a();
}

}  // namespace game
