#pragma once
// Skeletal animation: clips and pose files, the player component and the system that steps it.
#include "engine/animation/AnimatedColor.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Clip.h"
#include "engine/animation/ClipLibrary.h"
