/*
 * Defines the plain values that describe a blow or a parry, and the tables that pair each enum
 * value with its name. AtkInfo carries an attack to its receiver, DamageResult carries the
 * computed numbers, and HitedDir works out which way a receiver must face. The EnumNames tables
 * repeat the enums by hand, so a value added to an enum has no name until its table gets a line
 * too.
 */
#pragma once
// The shared vocabulary of blows, parries and sensors.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace game {

enum class AttackType : int32_t { Light = 0, Heavy = 1, Shadow = 2, Blue = 3, Red = 4 };
enum class HitWeaponType : int32_t { Blade = 0, Leg = 1, Arrow = 2 };
// The values start at 0 here, but AtkInfo stores them one higher; convert when moving between the
// two.
enum class ParryDir : int32_t { EndAtk = 0, LeftAtk = 1, RightAtk = 2, BottomAtk = 3, TopAtk = 4 };
// The letters without P: from Q on each value is one lower than the alphabet position.
enum class CharacterIndex : int32_t {
    A = 0,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    // Also the number that would follow O by itself. The values run from 0 to 24 without a gap,
    // and the name table below counts on that.
    Q = 15,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z
};
enum class CharacterType : int32_t { Player = 0, Minion = 1, Boss = 2 };
enum class WallDir : int32_t { Left = 0, Right = 1 };

// An attack as its receiver sees it; copied whenever passed or stored.
struct AtkInfo {
    CharacterIndex characterIndex = CharacterIndex::A;
    AttackType attackType = AttackType::Light;
    HitWeaponType hitWeaponType = HitWeaponType::Blade;
    int32_t damage = 0;
    int32_t impulse = 0;
    int32_t repel = 0;
    // HitedDir yields -1 or 1, so the default 0 means that no direction has been set.
    int32_t hitedDir = 0;  // the facing the receiver must take to look at the attacker
    // LeftAtk is stored as 2, for example, which leaves the default 0 free to mean no direction.
    int32_t parryDir = 0;  // parry records: ParryDir + 1
    float cameraShakeMagnitude = 0;
    engine::Vec2 cameraShakeDirection{};
};

// The outcome of one damage calculation, in whole numbers. The empty constructor is spelled out
// because declaring the other one would otherwise remove it.
struct DamageResult {
    int32_t finalDamage = 0;
    int32_t finalImpulse = 0;
    int32_t finalRepel = 0;
    bool isCritical = false;
    DamageResult() = default;
    DamageResult(int32_t d, int32_t i, int32_t r, bool c)
        : finalDamage(d), finalImpulse(i), finalRepel(r), isCritical(c) {}
};

struct ParryInfo {
    CharacterIndex characterIndex = CharacterIndex::A;
    int32_t parryDir = 0;
    ParryInfo() = default;
    ParryInfo(CharacterIndex index, int32_t dir) : characterIndex(index), parryDir(dir) {}
};

// -1 when the receiver's collider centre lies at or right of the attacker's root, +1 when left of it.
inline int32_t HitedDir(float receiverCentreX, float attackerRootX) {
    // Equal positions count as right of the attacker and give -1. A receiver at 2 and an attacker
    // at 5 give -3, hence 1.
    return receiverCentreX - attackerRootX >= 0 ? -1 : 1;
}

}  // namespace game

namespace engine {
// The specialisations sit in namespace engine beside the template they specialise, and must be
// seen before any code that uses the names of these enums.
template <>
struct EnumNames<game::AttackType> {
    static const std::vector<std::pair<const char*, game::AttackType>>& Table() {
        using game::AttackType;
        // Built on the first call and kept for the rest of the run, so the returned reference
        // stays valid. The names are string literals and need no owner.
        static const std::vector<std::pair<const char*, AttackType>> t{{"Light", AttackType::Light},
                                                                       {"Heavy", AttackType::Heavy},
                                                                       {"Shadow", AttackType::Shadow},
                                                                       {"Blue", AttackType::Blue},
                                                                       {"Red", AttackType::Red}};
        return t;
    }
};
template <>
struct EnumNames<game::HitWeaponType> {
    static const std::vector<std::pair<const char*, game::HitWeaponType>>& Table() {
        using game::HitWeaponType;
        static const std::vector<std::pair<const char*, HitWeaponType>> t{
            {"Blade", HitWeaponType::Blade}, {"Leg", HitWeaponType::Leg}, {"Arrow", HitWeaponType::Arrow}};
        return t;
    }
};
template <>
struct EnumNames<game::ParryDir> {
    static const std::vector<std::pair<const char*, game::ParryDir>>& Table() {
        using game::ParryDir;
        static const std::vector<std::pair<const char*, ParryDir>> t{{"EndAtk", ParryDir::EndAtk},
                                                                     {"LeftAtk", ParryDir::LeftAtk},
                                                                     {"RightAtk", ParryDir::RightAtk},
                                                                     {"BottomAtk", ParryDir::BottomAtk},
                                                                     {"TopAtk", ParryDir::TopAtk}};
        return t;
    }
};
template <>
struct EnumNames<game::CharacterIndex> {
    static const std::vector<std::pair<const char*, game::CharacterIndex>>& Table() {
        // The lambda runs once, to fill the table before it becomes const.
        static const std::vector<std::pair<const char*, game::CharacterIndex>> t = [] {
            std::vector<std::pair<const char*, game::CharacterIndex>> v;
            // A name's position is its enum value: P is left out, so Q stands at position 15, just
            // as in the enum.
            static const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
            // The 25 is the number of names above; a new letter has to change the enum, the names
            // and this count together.
            for (int i = 0; i < 25; ++i) v.push_back({names[i], static_cast<game::CharacterIndex>(i)});
            return v;
        }();
        return t;
    }
};
template <>
struct EnumNames<game::CharacterType> {
    static const std::vector<std::pair<const char*, game::CharacterType>>& Table() {
        using game::CharacterType;
        static const std::vector<std::pair<const char*, CharacterType>> t{{"Player", CharacterType::Player},
                                                                          {"Minion", CharacterType::Minion},
                                                                          {"Boss", CharacterType::Boss}};
        return t;
    }
};
template <>
struct EnumNames<game::WallDir> {
    static const std::vector<std::pair<const char*, game::WallDir>>& Table() {
        // Looks up by pair, not by position, so the order of lines carries no meaning here.
        static const std::vector<std::pair<const char*, game::WallDir>> t{{"Left", game::WallDir::Left},
                                                                          {"Right", game::WallDir::Right}};
        return t;
    }
};
}  // namespace engine
