#pragma once
// The string-keyed event bus. Each name holds one entry whose payload type (none, or one T) is fixed
// by the listener that created it; the entry goes away with its last listener. Names are the typed
// constants of EventNames.h; the checks below still catch an authored name that clashes with one.
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Log.h"
#include "game/Scripts/Manager/EventNames.h"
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

    void AddEventListener(EventName<> eventName, const Action& action);
    void RemoveEventListener(EventName<> eventName, const Action& action);
    void EventTrigger(EventName<> eventName);

    // The listener's type follows from the name: a listener of another payload does not compile.
    template <class T>
    void AddEventListener(EventName<T> eventName,
                          const std::type_identity_t<engine::Callback<void(T)>>& action) {
        const std::string_view name = eventName.Name();
        if (name.empty() || !action) {
            engine::Log::Warning("AddEventListener<T>: invalid parameter(s).");
            return;
        }
        auto it = eventDict.find(name);
        if (it == eventDict.end()) {
            eventDict.emplace(std::string(name), std::make_unique<EventInfo<T>>(action));
            return;
        }
        if (auto* info = dynamic_cast<EventInfo<T>*>(it->second.get())) {
            if (!info->Contains(action)) info->Actions.push_back(action);
            return;
        }
        engine::Log::Warning("Event '" + std::string(name) + "' type mismatch, Expected '" + TypeName<T>() +
                             "'");
    }

    template <class T>
    void RemoveEventListener(EventName<T> eventName,
                             const std::type_identity_t<engine::Callback<void(T)>>& action) {
        const std::string_view name = eventName.Name();
        if (name.empty() || !action) {
            engine::Log::Warning("RemoveEventListener<T>: invalid parameter(s).");
            return;
        }
        auto it = eventDict.find(name);
        if (it == eventDict.end()) return;
        auto* info = dynamic_cast<EventInfo<T>*>(it->second.get());
        if (!info) {
            eventDict.erase(it);  // another payload type: the whole entry goes
            return;
        }
        Erase(info->Actions, action);
        if (info->Actions.empty()) eventDict.erase(it);
    }

    // The payload must be of the name's type exactly: no silent conversions (an int for a float).
    template <class T, class P>
    requires std::same_as<std::remove_cvref_t<P>, T>
    void EventTrigger(EventName<T> eventName, P&& eventParam) {
        const std::string_view name = eventName.Name();
        if (name.empty()) return;
        TraceRaisedEvent(name, eventParam);
        auto it = eventDict.find(name);
        if (it == eventDict.end()) {
            engine::Log::Error("Can not trigger event: " + std::string(name) + "because it does not exist.");
            return;
        }
        auto* info = dynamic_cast<EventInfo<T>*>(it->second.get());
        if (!info) {
            engine::Log::Error("Can not trigger event: " + std::string(name) + "because it is null.");
            return;
        }
        // The list as it stood when the trigger began; changes made by listeners count from the next.
        auto actions = info->Actions;
        for (auto& a : actions) a(eventParam);
    }

    void ClearEventDict() { eventDict.clear(); }
    // For inspection (traces, tests): whether a name has an entry.
    template <class T>
    bool HasEntry(EventName<T> eventName) const {
        return eventDict.find(eventName.Name()) != eventDict.end();
    }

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

    // Ordered by name; looked up by the names' views without building a string.
    std::map<std::string, std::unique_ptr<IEventInfo>, std::less<>> eventDict;
};

}  // namespace game
