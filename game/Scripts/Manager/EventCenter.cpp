/*
 * Handles events that carry no payload: listeners sit in the shared eventDict under the event's
 * name, and a trigger calls them in the order they were added. The first listener creates the
 * entry and removing the last one erases it, so triggering an event nobody listens to logs an
 * error. The casts to EventInfo<> keep listeners and triggers without payload away from entries
 * made for a payload type.
 */
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void EventCenter::AddEventListener(EventName<> eventName, const Action& action) {
    const std::string_view name = eventName.Name();
    if (name.empty() || !action) {
        engine::Log::Warning("AddEventListener: invalid parameter(s).");
        return;
    }
    auto it = eventDict.find(name);
    if (it == eventDict.end()) {
        eventDict.emplace(std::string(name), std::make_unique<EventInfo<>>(action));
        return;
    }
    if (auto* info = dynamic_cast<EventInfo<>*>(it->second.get())) {
        // An equal action is kept once, so a single removal detaches it.
        if (!info->Contains(action)) info->Actions.push_back(action);
        return;
    }
    engine::Log::Warning("Event '" + std::string(name) + "' do not contain action'");
}

void EventCenter::RemoveEventListener(EventName<> eventName, const Action& action) {
    const std::string_view name = eventName.Name();
    if (name.empty() || !action) {
        engine::Log::Warning("RemoveEventListener: invalid parameter(s).");
        return;
    }
    auto it = eventDict.find(name);
    if (it == eventDict.end()) return;
    auto* info = dynamic_cast<EventInfo<>*>(it->second.get());
    if (!info) {
        eventDict.erase(it);
        return;
    }
    Erase(info->Actions, action);
    if (info->Actions.empty()) eventDict.erase(it);
}

void EventCenter::EventTrigger(EventName<> eventName) {
    const std::string_view name = eventName.Name();
    if (name.empty()) return;
    TraceRaisedEvent(name);
    auto it = eventDict.find(name);
    if (it == eventDict.end()) {
        engine::Log::Error("Can not trigger event: " + std::string(name) + "because it does not exist.");
        return;
    }
    auto* info = dynamic_cast<EventInfo<>*>(it->second.get());
    if (!info) {
        engine::Log::Error("Can not trigger event: " + std::string(name) + "because it is null.");
        return;
    }
    // A listener may remove itself; if it was the last, the entry and info are destroyed mid-loop,
    // which the copy survives.
    auto actions = info->Actions;
    for (auto& a : actions) a();
}

}  // namespace game
