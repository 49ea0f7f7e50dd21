/*
 * Checks the lifetimes of the two singleton kinds. The plain one is made on the first Instance()
 * call and cleared by the quit notice; the scene one exists only while a component of its type
 * lives on a node. The samples hold a number whose value tells an old object from a new one.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Scripts/Manager/Singleton.h"
#include "game/Scripts/Manager/SingletonMono.h"
#include "support/GameTestEngine.h"

namespace game {
class SampleService : public Singleton<SampleService> {
public:
    int value = 0;
};
class SampleHub : public SingletonMono<SampleHub> {
public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};
}  // namespace game

using namespace game;

TEST(Singleton, InstanceIsKeptUntilQuitThenMadeAfresh) {
    GameTestEngine e;
    SampleService& a = SampleService::Instance();
    a.value = 7;
    EXPECT_EQ(&SampleService::Instance(), &a);
    engine::Log::ClearCaptured();
    e.NotifyQuit();
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "[Singleton] SampleService 已自动清理/重置。"));
    EXPECT_FALSE(SampleService::Exists());
    EXPECT_EQ(SampleService::Instance().value, 0);
}

TEST(Singleton, OneMadeDuringAnEngineIsNotReachedAfterIt) {
    {
        GameTestEngine e;
        SampleService::Instance().value = 1;
        e.NotifyQuit();
        SampleService::Instance().value = 2;  // after the quit notice: no notice clears this one
    }
    GameTestEngine next;
    EXPECT_FALSE(SampleService::Exists());
    EXPECT_EQ(SampleService::Instance().value, 0);
}

TEST(Singleton, SceneSingletonRegistersTheFirstAndDropsDuplicates) {
    GameTestEngine e;
    // Asking never creates a scene singleton, unlike the plain kind, so callers have to expect
    // null.
    EXPECT_EQ(SampleHub::Instance(), nullptr);
    auto* first = e.CreateNode("first")->AddComponent<SampleHub>();
    EXPECT_EQ(SampleHub::Instance(), first);
    engine::Node* second = e.CreateNode("second");
    // A Ref turns null when its node is destroyed, which a plain pointer could not show.
    engine::Ref<engine::Node> secondRef = second;
    second->AddComponent<SampleHub>();
    EXPECT_TRUE(secondRef == nullptr);  // its whole node goes
    EXPECT_EQ(SampleHub::Instance(), first);
    e.RunFrame(1.0f / 120.0f);
    EXPECT_EQ(first->frames, 1);
    engine::Object::Destroy(&first->GetNode());
    // Gives the engine a frame to finish the removal before the registration is checked.
    e.RunFrame(1.0f / 120.0f);
    EXPECT_EQ(SampleHub::Instance(), nullptr);
}
