/*
 * Checks the event bus, which joins listeners and triggers through names that carry a payload
 * type. The static checks cover what the compiler must refuse. The other tests cover what can
 * still go wrong at run time, when a name made from text clashes in type with a declared one, and
 * how the bus treats duplicates, removals and changes during a dispatch. Listeners append to one
 * shared list, so the order of calls can be compared across objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "support/GameTestEngine.h"

using namespace game;
using engine::Callback;
using engine::Log;
using engine::LogLevel;

namespace {

// A listener object that records which of its methods ran, in order.
struct Listener {
    // Points at the fixture's list, which both listeners share; separate lists would lose the
    // order between them.
    std::vector<std::string>* calls;
    std::string id;
    void Plain() { calls->push_back(id + ".Plain"); }
    void Other() { calls->push_back(id + ".Other"); }
    void TakeInt(int v) { calls->push_back(id + ".Int" + std::to_string(v)); }
    void TakeFloat(float) { calls->push_back(id + ".Float"); }
    void TakeBool(bool) { calls->push_back(id + ".Bool"); }
};

class EventCenterTest : public testing::Test {
protected:
    void SetUp() override { Log::ClearCaptured(); }
    // Builds a new callback on each call, so a removal works only if the bus compares object and
    // method, not the identity of the callback.
    Callback<void()> PlainOf(Listener& l) { return Callback<void()>::Bind(&l, &Listener::Plain); }
    Callback<void(int)> IntOf(Listener& l) { return Callback<void(int)>::Bind(&l, &Listener::TakeInt); }
    Callback<void(float)> FloatOf(Listener& l) {
        return Callback<void(float)>::Bind(&l, &Listener::TakeFloat);
    }
    Callback<void(bool)> BoolOf(Listener& l) { return Callback<void(bool)>::Bind(&l, &Listener::TakeBool); }

    // Members are built in the order written, so the engine exists before the bus is fetched and
    // the list before the listeners point at it.
    GameTestEngine engine;
    EventCenter& bus = EventCenter::Instance();
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
};

// A listener or a payload of another type than the name's is refused when compiling.
template <class Name, class Action>
concept Listens = requires(EventCenter& bus, Name name, Action action) {
    // Both calls must compile for the concept to hold, so adding and removing accept the same
    // types.
    bus.AddEventListener(name, action);
    bus.RemoveEventListener(name, action);
};
template <class Name, class... Payload>
concept Raises = requires(EventCenter& bus, Name name, Payload... payload) {
    // An empty pack leaves just the name, which is how events without a payload are raised.
    bus.EventTrigger(name, payload...);
};

TEST(EventNames, ListenersAndPayloadsMustMatchTheNamesType) {
    using Health = decltype(Events::PlayerHealthUpdate);
    using Death = decltype(Events::PlayerDeath);
    using GuardDown = decltype(Events::ParryStop);
    static_assert(Listens<Health, Callback<void(float)>>);
    static_assert(!Listens<Health, Callback<void(int)>>);
    static_assert(!Listens<Health, Callback<void()>>);
    static_assert(Listens<Death, Callback<void()>>);
    static_assert(!Listens<Death, Callback<void(bool)>>);
    static_assert(!Listens<GuardDown, Callback<void(WeaponState)>>);  // two enumerations, two types
    // The payload can itself be a callback, handed to the listener to call.
    static_assert(Listens<decltype(Events::UseMedicine), Callback<void(Callback<void()>)>>);

    static_assert(Raises<Health, float>);
    static_assert(!Raises<Health, int>);  // not even a conversion that would compile silently
    static_assert(!Raises<Health, double>);
    static_assert(!Raises<Health>);
    static_assert(Raises<Death>);
    static_assert(!Raises<Death, bool>);
    static_assert(!Raises<GuardDown, WeaponState>);
    static_assert(Raises<GuardDown, CharacterIndex>);

    // Names are the declared constants: no strings, and no names made up at a call site.
    static_assert(!Listens<std::string, Callback<void()>>);
    static_assert(!Listens<const char*, Callback<void(float)>>);
    static_assert(!Raises<std::string>);
    // Text alone cannot become a name; the tests below go through AnimationWindow for a bool
    // payload and AnimationMark for none.
    static_assert(!std::is_constructible_v<EventName<float>, std::string_view>);
    static_assert(!std::is_constructible_v<EventName<>, const char*>);
    EXPECT_EQ(Events::PlayerHealthUpdate.Name(), "玩家更新血量");
}

TEST_F(EventCenterTest, ListenersAreHeldOnceAndCalledInRegistrationOrder) {
    // Registers b before a, so the expected order cannot come from sorting by name.
    bus.AddEventListener(Events::PlayerDeath, PlainOf(b));
    bus.AddEventListener(Events::PlayerDeath, PlainOf(a));
    // The repeat is dropped without a message, and b keeps the first place it already had.
    bus.AddEventListener(Events::PlayerDeath, PlainOf(b));  // an equal pair built again
    // The same object with another method is a different listener, so it is added.
    bus.AddEventListener(Events::PlayerDeath, Callback<void()>::Bind(&b, &Listener::Other));
    bus.EventTrigger(Events::PlayerDeath);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Plain", "a.Plain", "b.Other"}));
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(EventCenterTest, RemovingTheLastListenerDeletesTheEntry) {
    bus.AddEventListener(Events::PlayerHealthUpdate, FloatOf(a));
    // Only a is registered; taking out b must leave the entry and its one listener alone.
    bus.RemoveEventListener(Events::PlayerHealthUpdate, FloatOf(b));  // not there: nothing changes
    EXPECT_TRUE(bus.HasEntry(Events::PlayerHealthUpdate));
    bus.RemoveEventListener(Events::PlayerHealthUpdate, FloatOf(a));
    EXPECT_FALSE(bus.HasEntry(Events::PlayerHealthUpdate));
    // With the entry gone, the trigger is reported as an error and reaches nobody.
    bus.EventTrigger(Events::PlayerHealthUpdate, 0.5f);
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "Can not trigger event: 玩家更新血量because it does not exist."));
    EXPECT_TRUE(calls.empty());
}

// The names authored in animation records can still clash with a declared name at run time.
TEST_F(EventCenterTest, AListenerOfAnotherTypeLeavesTheEntryAsItWas) {
    bus.AddEventListener(Events::PlayerHealthUpdate, FloatOf(a));
    // This name has the same text as PlayerHealthUpdate but carries a bool, so it meets an entry
    // that holds float listeners.
    bus.AddEventListener(Events::AnimationWindow("玩家更新血量"), BoolOf(b));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Event '玩家更新血量' type mismatch, Expected 'bool'"));
    bus.AddEventListener(Events::EndlessLevelUpdate, IntOf(a));
    // The opposite clash, a listener without a payload on an int event, is refused with a message
    // of its own.
    bus.AddEventListener(Events::AnimationMark("更新无尽挑战层数"), PlainOf(b));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Event '更新无尽挑战层数' do not contain action'"));

    // The first listeners still answer with the declared types, and b was added to neither entry.
    bus.EventTrigger(Events::PlayerHealthUpdate, 0.5f);
    bus.EventTrigger(Events::EndlessLevelUpdate, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Float", "a.Int3"}));
}

TEST_F(EventCenterTest, RemovingWithAnotherTypeDropsTheWholeEntry) {
    bus.AddEventListener(Events::PlayerShaQiUpdate, FloatOf(a));
    bus.AddEventListener(Events::PlayerShaQiUpdate, FloatOf(b));
    Log::ClearCaptured();
    // No bool listener was ever registered under this text, yet the mismatch alone discards the
    // entry, and b's float listener goes with it. A wrong type here is therefore costlier than
    // when adding, where the entry survives.
    bus.RemoveEventListener(Events::AnimationWindow("玩家更新杀气"), BoolOf(a));
    EXPECT_TRUE(Log::Captured().empty());
    EXPECT_FALSE(bus.HasEntry(Events::PlayerShaQiUpdate));
    bus.EventTrigger(Events::PlayerShaQiUpdate, 1.0f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventCenterTest, TriggeringWithAnotherPayloadCallsNobody) {
    bus.AddEventListener(Events::PerfectDodge, PlainOf(a));
    // The entry exists but holds no bool listeners, so the message differs from the one for a
    // missing entry.
    bus.EventTrigger(Events::AnimationWindow("完美闪避"), true);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Can not trigger event: 完美闪避because it is null."));
    // The same clash the other way round: the entry takes a bool and the trigger brings nothing.
    bus.AddEventListener(Events::AnimationWindow("窗口"), BoolOf(a));
    bus.EventTrigger(Events::AnimationMark("窗口"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Can not trigger event: 窗口because it is null."));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventCenterTest, InvalidParametersWarnAndQuietCasesStayQuiet) {
    bus.AddEventListener(Events::AnimationMark(""), PlainOf(a));
    // An empty callback is refused before an entry is made, which is why HasEntry is false further
    // down.
    bus.AddEventListener(Events::PlayerDeath, Callback<void()>{});
    bus.AddEventListener(Events::AnimationWindow(""), BoolOf(a));
    bus.RemoveEventListener(Events::PlayerDeath, Callback<void()>{});
    bus.RemoveEventListener(Events::EndlessLevelUpdate, Callback<void(int)>{});
    std::vector<std::string> texts;
    for (auto& e : Log::Captured()) texts.push_back(e.text);
    // The exact list pins the order and the wording; the messages with <T> come from the calls
    // whose names carry a payload type.
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "AddEventListener: invalid parameter(s).", "AddEventListener: invalid parameter(s).",
                  "AddEventListener<T>: invalid parameter(s).", "RemoveEventListener: invalid parameter(s).",
                  "RemoveEventListener<T>: invalid parameter(s)."}));
    EXPECT_FALSE(bus.HasEntry(Events::PlayerDeath));
    Log::ClearCaptured();
    bus.EventTrigger(Events::AnimationMark(""));
    bus.EventTrigger(Events::AnimationWindow(""), true);
    // Removing a valid listener from an event that has no entry is an ordinary case and must not
    // log.
    bus.RemoveEventListener(Events::PlayerDataReset, PlainOf(a));
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(EventCenterTest, DispatchUsesTheListAsItStoodWhenTheTriggerBegan) {
    // The first listener removes itself and adds b; the second is still called this time.
    Callback<void()> self;
    // The variable is declared first and filled here because the lambda needs to name itself for
    // the removal. It captures by reference, so self must outlive the dispatches.
    self = Callback<void()>::Lambda([&] {
        calls.push_back("self");
        bus.RemoveEventListener(Events::EnemyShaQiBreak, self);
        bus.AddEventListener(Events::EnemyShaQiBreak, PlainOf(b));
    });
    // The bus is given self by value or reference alike; what matters is that the later removal
    // finds it as equal.
    bus.AddEventListener(Events::EnemyShaQiBreak, self);
    bus.AddEventListener(Events::EnemyShaQiBreak, PlainOf(a));
    bus.EventTrigger(Events::EnemyShaQiBreak);
    // Removing self does not make the loop skip a, and b, added during the dispatch, has to wait
    // for the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "a.Plain"}));
    calls.clear();
    bus.EventTrigger(Events::EnemyShaQiBreak);
    // The second trigger sees the changed list: self is gone and b follows a.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Plain", "b.Plain"}));
}

}  // namespace
