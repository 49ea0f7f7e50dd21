#pragma once
// Every event of the game, each a name and the type of its payload. The event center takes only
// these, so a misspelt name or a payload of the wrong type does not compile. A new event is one more
// constant in Events; the texts are the names the bus, the logs and the traces see.
#include <string_view>

#include "engine/core/Callback.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "game/Scripts/Utility/CombatTypes.h"

namespace game {

struct Events;

// A name whose listeners take a T (or nothing, for void). Only Events makes them.
template <class T = void>
class EventName {
public:
    using Payload = T;
    constexpr std::string_view Name() const { return name; }

private:
    friend struct Events;
    constexpr explicit EventName(std::string_view text) : name(text) {}
    std::string_view name;
};

struct Events {
    static constexpr EventName<> PlayerDeath{"玩家死亡"};
    // current health ÷ maximum health
    static constexpr EventName<float> PlayerHealthUpdate{"玩家更新血量"};
    // ShaQi of the weapon in hand, current ÷ maximum
    static constexpr EventName<float> PlayerShaQiUpdate{"玩家更新杀气"};
    // The payload is the fighter whose guard goes up or down; only its own parry volume answers.
    static constexpr EventName<CharacterIndex> ParryStart{"开始格挡"};
    static constexpr EventName<CharacterIndex> ParryStop{"停止格挡"};
    static constexpr EventName<AtkInfo> ParrySuccess{"格挡成功"};
    static constexpr EventName<> PerfectParry{"完美格挡"};
    static constexpr EventName<> PerfectDodge{"完美闪避"};
    static constexpr EventName<> EnemyShaQiBreak{"敌人失衡"};
    // angle in degrees of the shock wave about the vertical axis
    static constexpr EventName<float> ShaQiBreakImpulse{"失衡冲击"};
    // The listener calls the payload when the cooldown ends, giving the heal back.
    static constexpr EventName<engine::Callback<void()>> UseMedicine{"使用药物"};
    static constexpr EventName<WeaponState> WeaponIconUpdate{"更新武器图标"};
    // new light intensity
    static constexpr EventName<float> PlayerLightDim{"角色鬼步光照变暗"};
    // seconds the light takes to come back
    static constexpr EventName<float> PlayerLightReturn{"角色鬼步光照恢复"};
    // the new level number
    static constexpr EventName<int> EndlessLevelUpdate{"更新无尽挑战层数"};
    static constexpr EventName<> TeachFinished{"完成新手教学"};
    static constexpr EventName<> PlayerDataReset{"重置玩家数据"};
    static constexpr EventName<> ShowTeachIcon{"显示教学图标"};
    static constexpr EventName<> ShowJumpTip{"显示跳跃提示的ui"};
    static constexpr EventName<> HideJumpTip{"关闭跳跃提示的ui"};
    static constexpr EventName<> ShowRunTip{"显示奔跑提示的ui"};
    static constexpr EventName<> HideRunTip{"关闭奔跑提示的ui"};

    // Names authored in animation records: a window raises true at its start and false at its end,
    // a mark raises nothing but its name. The result views the given text, which must outlive it
    // (records live for the run); the event center copies what it keeps.
    static constexpr EventName<bool> AnimationWindow(std::string_view authored) {
        return EventName<bool>(authored);
    }
    static constexpr EventName<> AnimationMark(std::string_view authored) { return EventName<>(authored); }
};

}  // namespace game
