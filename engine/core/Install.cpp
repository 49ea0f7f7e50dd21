/*
 * Sets up an engine for use: it registers the built-in component types, then installs the systems
 * that take turns in each frame. InstallSystems is the entry point and calls RegisterComponents
 * first, so one call does both. Platform, render and audio come from the caller and may be null,
 * while input, UI, physics, animation and resources are made here every time. The engine ends up
 * owning each installed system.
 */
#include "engine/core/Install.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipResources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsChecks.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UISystem.h"

namespace engine {

// Defined here, where the system headers are included, because destroying a unique_ptr member
// needs the complete type it points to.
EngineParts::EngineParts() = default;
EngineParts::~EngineParts() = default;
EngineParts::EngineParts(EngineParts&&) noexcept = default;
EngineParts& EngineParts::operator=(EngineParts&&) noexcept = default;

void RegisterUILabel(TypeRegistry&);
void RegisterUICanvas(TypeRegistry&);
void RegisterUIButton(TypeRegistry&);
void RegisterUIToggle(TypeRegistry&);
void RegisterUISlider(TypeRegistry&);
void RegisterUIScrollView(TypeRegistry&);
void RegisterUITextField(TypeRegistry&);
void RegisterUIPointerEvents(TypeRegistry&);
void RegisterUIImage(TypeRegistry&);
void RegisterUIGroup(TypeRegistry&);
void RegisterUIRect(TypeRegistry&);
void RegisterAudioSource(TypeRegistry&);
void RegisterBoxShape(TypeRegistry&);
void RegisterCircleShape(TypeRegistry&);
void RegisterCapsuleShape(TypeRegistry&);
void RegisterBody(TypeRegistry&);
void RegisterCamera(TypeRegistry&);
void RegisterParticleEmitter(TypeRegistry&);
void RegisterLineStrip(TypeRegistry&);
void RegisterTrail(TypeRegistry&);
void RegisterSprite(TypeRegistry&);
void RegisterLight2D(TypeRegistry&);
void RegisterAnimationPlayer(TypeRegistry&);

void RegisterComponents(Engine& engine) {
    TypeRegistry& types = TypeRegistry::Of(engine);
    RegisterUIRect(types);
    RegisterUICanvas(types);
    RegisterUIGroup(types);
    RegisterUIImage(types);
    RegisterUILabel(types);
    RegisterUIButton(types);
    RegisterUIToggle(types);
    RegisterUISlider(types);
    RegisterUIScrollView(types);
    RegisterUITextField(types);
    RegisterUIPointerEvents(types);
    RegisterAudioSource(types);
    RegisterBody(types);
    RegisterBoxShape(types);
    RegisterCircleShape(types);
    RegisterCapsuleShape(types);
    RegisterCamera(types);
    RegisterSprite(types);
    RegisterLight2D(types);
    RegisterLineStrip(types);
    RegisterTrail(types);
    RegisterParticleEmitter(types);
    RegisterAnimationPlayer(types);
}

// Takes the parts by value, so the caller gives up ownership. Install places each system by slot:
// Render goes in before Input below, yet Input runs first in the frame because its slot is lower.
void InstallSystems(Engine& engine, EngineParts parts) {
    RegisterComponents(engine);
    // Made in this order because later systems connect to earlier ones as they are made (input
    // and UI to the platform's window); the frame order is the slots'.
    Platform* platform =
        parts.platform ? engine.Install(SystemSlot::Platform, std::move(parts.platform)) : nullptr;
    if (parts.render) engine.Install(SystemSlot::Render, std::move(parts.render));
    if (parts.audio) engine.Install(SystemSlot::Audio, std::move(parts.audio));
    auto* input = engine.Install(SystemSlot::Input, std::make_unique<InputSystem>());
    // With no platform, or a headless one, the input system is still installed and takes its
    // turns, but is not connected to a window.
    if (platform && !platform->Headless()) input->ConnectPlatform(*platform);
    engine.Install(SystemSlot::UI, std::make_unique<UISystem>());
    engine.Install(SystemSlot::Physics, std::make_unique<PhysicsWorld>());
    engine.Install(SystemSlot::Animation, std::make_unique<AnimationSystem>());
    auto* resources = engine.Install(SystemSlot::Resources, std::make_unique<Resources>());
    // The raw pointer stays valid after Install, since only the owning unique_ptr moved and the
    // object stayed where it was.
    RegisterClipResources(*resources);
    RegisterPhysicsChecks(*resources);
}

}  // namespace engine
