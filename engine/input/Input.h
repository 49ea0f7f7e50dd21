#pragma once
// The input module: devices with their virtual twins (Devices.h), action sets with maps, bindings,
// composites and control schemes (Actions.h), and the system that reads SDL and evaluates the
// actions once per frame before any step (InputSystem.h, which shows how to drive the devices).
#include "engine/input/Actions.h"
#include "engine/input/Devices.h"
#include "engine/input/InputSystem.h"
