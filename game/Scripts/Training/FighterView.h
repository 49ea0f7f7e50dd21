#pragma once
// What a watcher can tell of each fighter on screen: where it stands and faces, what it is doing,
// the move it plays and how far in, its gauges and whether a telegraph light shows. The training
// overlay draws this; the bot decides on nothing else.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/Scripts/DataAssets/AnimationSO.h"

namespace game {

class Character;

enum class Telegraph { None, Blue, Red };

// A stretch of a move: when its weapon's hit volume, or a pre-attack volume, is on.
struct MoveWindow {
    enum Kind { Hit, PreAttack } kind = Hit;
    float start = 0, end = 0;  // seconds into the clip
};

struct FighterView {
    Character* character = nullptr;
    bool isPlayer = false;
    std::string name;
    std::string state;  // the state machine's state, as the fighter names it
    engine::Vec2 position;
    int facing = 1;  // +1 right, -1 left
    std::shared_ptr<AnimationSO> record;
    float recordTime = 0;    // seconds into the current loop of the record's clip
    float recordLength = 0;  // the clip's length
    float hp = 0, maxHP = 0;
    float shaQi = 0, maxShaQi = 0;
    Telegraph telegraph = Telegraph::None;  // a light showing, or the colour of the attack played
    bool lightShowing = false;              // a telegraph light is lit now
    std::vector<MoveWindow> windows;        // of the record playing

    bool Alive() const { return hp > 0; }
    bool Attacking() const { return record && record->animationType == AnimationType::Attack; }
};

// The move's hit and pre-attack windows, read from its clip's activation tracks.
std::vector<MoveWindow> WindowsOf(const AnimationSO& record);

// Every live fighter of the loaded scenes, the player first.
std::vector<FighterView> ViewFighters();

// The telegraph colour a light of this colour reads as; None for one that is neither.
Telegraph TelegraphOfColor(engine::Color c);

}  // namespace game
