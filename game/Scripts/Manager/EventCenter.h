#pragma once
// The string-keyed event bus. Each name holds one entry whose payload type (none, or one T) is fixed
// by the listener that created it; the entry goes away with its last listener.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Log.h"
#include "game/Scripts/Manager/EventTrace.h"
#include "game/Scripts/Manager/Singleton.h"

namespace game {

class IEventInfo {
  public:
    virtual ~IEventInfo() = default;
};

// EventInfo<> holds listeners without payload; EventInfo<T> holds listeners taking a T.
template <class T = void>
class EventInfo : public IEventInfo {
  public:
    using Action = engine::Callback<void(T)>;
    explicit EventInfo(Action action) { Actions.push_back(std::move(action)); }
    bool Contains(const Action& action) const {
        for (auto& a : Actions)
            if (a == action) return true;
        return false;
    }
    std::vector<Action> Actions;
};

template <>
class EventInfo<void> : public IEventInfo {
  public:
    using Action = engine::Callback<void()>;
    explicit EventInfo(Action action) { Actions.push_back(std::move(action)); }
    bool Contains(const Action& action) const {
        for (auto& a : Actions)
            if (a == action) return true;
        return false;
    }
    std::vector<Action> Actions;
};

class EventCenter : public Singleton<EventCenter> {
  public:
    using Action = engine::Callback<void()>;

    void AddEventListener(const std::string& eventName, const Action& action);
    void RemoveEventListener(const std::string& eventName, const Action& action);
    void EventTrigger(const std::string& eventName);

    template <class T>
    void AddEventListener(const std::string& eventName, const engine::Callback<void(T)>& action) {
        if (eventName.empty() || !action) {
            engine::Log::Warning("AddEventListener<T>: invalid parameter(s).");
            return;
        }
        auto it = eventDict.find(eventName);
        if (it == eventDict.end()) {
            eventDict.emplace(eventName, std::make_unique<EventInfo<T>>(action));
            return;
        }
        if (auto* info = dynamic_cast<EventInfo<T>*>(it->second.get())) {
            if (!info->Contains(action)) info->Actions.push_back(action);
            return;
        }
        engine::Log::Warning("Event '" + eventName + "' type mismatch, Expected '" + TypeName<T>() + "'");
    }

    template <class T>
    void RemoveEventListener(const std::string& eventName, const engine::Callback<void(T)>& action) {
        if (eventName.empty() || !action) {
            engine::Log::Warning("RemoveEventListener<T>: invalid parameter(s).");
            return;
        }
        auto it = eventDict.find(eventName);
        if (it == eventDict.end()) return;
        auto* info = dynamic_cast<EventInfo<T>*>(it->second.get());
        if (!info) {
            eventDict.erase(it);  // another payload type: the whole entry goes
            return;
        }
        Erase(info->Actions, action);
        if (info->Actions.empty()) eventDict.erase(it);
    }

    template <class T>
    void EventTrigger(const std::string& eventName, T eventParam) {
        if (eventName.empty()) return;
        TraceRaisedEvent(eventName, eventParam);
        auto it = eventDict.find(eventName);
        if (it == eventDict.end()) {
            engine::Log::Error("Can not trigger event: " + eventName + "because it does not exist.");
            return;
        }
        auto* info = dynamic_cast<EventInfo<T>*>(it->second.get());
        if (!info) {
            engine::Log::Error("Can not trigger event: " + eventName + "because it is null.");
            return;
        }
        // The list as it stood when the trigger began; changes made by listeners count from the next.
        auto actions = info->Actions;
        for (auto& a : actions) a(eventParam);
    }

    void ClearEventDict() { eventDict.clear(); }
    // For inspection (traces, tests): whether a name has an entry.
    bool HasEntry(const std::string& eventName) const { return eventDict.count(eventName) != 0; }

  private:
    template <class T>
    static std::string TypeName() {
        return detail::ShortTypeName(typeid(T).name());
    }
    template <class A>
    static void Erase(std::vector<A>& list, const A& action) {
        for (auto i = list.begin(); i != list.end(); ++i)
            if (*i == action) {
                list.erase(i);
                return;
            }
    }

    std::map<std::string, std::unique_ptr<IEventInfo>> eventDict;
};

}  // namespace game
