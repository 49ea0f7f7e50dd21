#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "support/GameTestEngine.h"

using namespace game;
using engine::Callback;
using engine::Log;
using engine::LogLevel;

namespace {

enum class SideA { One };
enum class SideB { One };

// A listener object that records which of its methods ran, in order.
struct Listener {
    std::vector<std::string>* calls;
    std::string id;
    void Plain() { calls->push_back(id + ".Plain"); }
    void Other() { calls->push_back(id + ".Other"); }
    void TakeInt(int v) { calls->push_back(id + ".Int" + std::to_string(v)); }
    void TakeFloat(float) { calls->push_back(id + ".Float"); }
    void TakeBool(bool) { calls->push_back(id + ".Bool"); }
    void TakeA(SideA) { calls->push_back(id + ".A"); }
    void TakeB(SideB) { calls->push_back(id + ".B"); }
};

class EventCenterTest : public testing::Test {
protected:
    void SetUp() override { Log::ClearCaptured(); }
    Callback<void()> PlainOf(Listener& l) { return Callback<void()>::Bind(&l, &Listener::Plain); }
    Callback<void(int)> IntOf(Listener& l) { return Callback<void(int)>::Bind(&l, &Listener::TakeInt); }
    Callback<void(float)> FloatOf(Listener& l) {
        return Callback<void(float)>::Bind(&l, &Listener::TakeFloat);
    }

    GameTestEngine engine;
    EventCenter& bus = EventCenter::Instance();
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
};

TEST_F(EventCenterTest, ListenersAreHeldOnceAndCalledInRegistrationOrder) {
    bus.AddEventListener("玩家死亡", PlainOf(b));
    bus.AddEventListener("玩家死亡", PlainOf(a));
    bus.AddEventListener("玩家死亡", PlainOf(b));  // an equal pair built again
    bus.AddEventListener("玩家死亡", Callback<void()>::Bind(&b, &Listener::Other));
    bus.EventTrigger("玩家死亡");
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Plain", "a.Plain", "b.Other"}));
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(EventCenterTest, RemovingTheLastListenerDeletesTheEntry) {
    bus.AddEventListener<float>("玩家更新血量", FloatOf(a));
    bus.RemoveEventListener<float>("玩家更新血量", FloatOf(b));  // not there: nothing changes
    EXPECT_TRUE(bus.HasEntry("玩家更新血量"));
    bus.RemoveEventListener<float>("玩家更新血量", FloatOf(a));
    EXPECT_FALSE(bus.HasEntry("玩家更新血量"));
    bus.EventTrigger("玩家更新血量", 0.5f);
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "Can not trigger event: 玩家更新血量because it does not exist."));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventCenterTest, AListenerOfAnotherTypeLeavesTheEntryAsItWas) {
    bus.AddEventListener<int>("更新无尽挑战层数", IntOf(a));
    bus.AddEventListener<float>("更新无尽挑战层数", FloatOf(b));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Event '更新无尽挑战层数' type mismatch, Expected 'float'"));
    bus.AddEventListener("更新无尽挑战层数", PlainOf(b));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Event '更新无尽挑战层数' do not contain action'"));
    // Two enumerations are two payload types.
    bus.AddEventListener<SideA>("开始格挡", Callback<void(SideA)>::Bind(&a, &Listener::TakeA));
    bus.AddEventListener<SideB>("开始格挡", Callback<void(SideB)>::Bind(&b, &Listener::TakeB));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Event '开始格挡' type mismatch, Expected 'SideB'"));

    bus.EventTrigger("更新无尽挑战层数", 3);
    bus.EventTrigger("开始格挡", SideA::One);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Int3", "a.A"}));
}

TEST_F(EventCenterTest, RemovingWithAnotherTypeDropsTheWholeEntry) {
    bus.AddEventListener<float>("玩家更新杀气", FloatOf(a));
    bus.AddEventListener<float>("玩家更新杀气", FloatOf(b));
    Log::ClearCaptured();
    bus.RemoveEventListener<int>("玩家更新杀气", IntOf(a));
    EXPECT_TRUE(Log::Captured().empty());
    EXPECT_FALSE(bus.HasEntry("玩家更新杀气"));
    bus.EventTrigger("玩家更新杀气", 1.0f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventCenterTest, TriggeringWithAnotherPayloadCallsNobody) {
    bus.AddEventListener("完美闪避", PlainOf(a));
    bus.EventTrigger("完美闪避", true);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Can not trigger event: 完美闪避because it is null."));
    bus.AddEventListener<bool>("窗口", Callback<void(bool)>::Bind(&a, &Listener::TakeBool));
    bus.EventTrigger("窗口");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Can not trigger event: 窗口because it is null."));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventCenterTest, InvalidParametersWarnAndQuietCasesStayQuiet) {
    bus.AddEventListener("", PlainOf(a));
    bus.AddEventListener("x", Callback<void()>{});
    bus.AddEventListener<int>("", IntOf(a));
    bus.RemoveEventListener("x", Callback<void()>{});
    bus.RemoveEventListener<int>("x", Callback<void(int)>{});
    std::vector<std::string> texts;
    for (auto& e : Log::Captured()) texts.push_back(e.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "AddEventListener: invalid parameter(s).", "AddEventListener: invalid parameter(s).",
                  "AddEventListener<T>: invalid parameter(s).", "RemoveEventListener: invalid parameter(s).",
                  "RemoveEventListener<T>: invalid parameter(s)."}));
    EXPECT_FALSE(bus.HasEntry("x"));
    Log::ClearCaptured();
    bus.EventTrigger("");
    bus.EventTrigger("", 1);
    bus.RemoveEventListener("nobody", PlainOf(a));
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(EventCenterTest, DispatchUsesTheListAsItStoodWhenTheTriggerBegan) {
    // The first listener removes itself and adds b; the second is still called this time.
    Callback<void()> self;
    self = Callback<void()>::Lambda([&] {
        calls.push_back("self");
        bus.RemoveEventListener("敌人失衡", self);
        bus.AddEventListener("敌人失衡", PlainOf(b));
    });
    bus.AddEventListener("敌人失衡", self);
    bus.AddEventListener("敌人失衡", PlainOf(a));
    bus.EventTrigger("敌人失衡");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "a.Plain"}));
    calls.clear();
    bus.EventTrigger("敌人失衡");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Plain", "b.Plain"}));
}

}  // namespace
