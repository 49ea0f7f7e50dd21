/*
 * Enters the game's record and component classes into the registries of one engine. The
 * registration functions are declared by hand here, so this code needs no class headers, and
 * RegisterComponents calls them one after another: first those that take the RecordRegistry, then
 * those that take the TypeRegistry. Adding a class takes both a declaration and a call; with the
 * call left out the build still succeeds and the class simply stays unregistered.
 */
#include "engine/core/Reflect.h"
#include "engine/resources/Record.h"
#include "game/Game.h"

namespace game {

// Record functions take a RecordRegistry and component functions a TypeRegistry, so handing one
// the wrong registry is a type mismatch that the compiler reports.
void RegisterAnimationSO(engine::RecordRegistry&);
void RegisterAudioSO(engine::RecordRegistry&);
void RegisterWeaponSO(engine::RecordRegistry&);
// Each definition must sit in namespace game with external linkage and exactly this parameter
// type. A definition in an unnamed namespace, or with another signature, is a different function,
// and the call below then fails at link time.
void RegisterWallDetect(engine::TypeRegistry&);
void RegisterTargetDetect(engine::TypeRegistry&);
void RegisterPhysicsCheck(engine::TypeRegistry&);
void RegisterLogicRootFollow(engine::TypeRegistry&);
void RegisterMonoController(engine::TypeRegistry&);
void RegisterParallaxLayer(engine::TypeRegistry&);
void RegisterAlphaController(engine::TypeRegistry&);
void RegisterPlayerAnimation(engine::TypeRegistry&);
void RegisterMinionAnimation(engine::TypeRegistry&);
void RegisterMedicineMask(engine::TypeRegistry&);
void RegisterPlayerPanel(engine::TypeRegistry&);
void RegisterMainMenuPanel(engine::TypeRegistry&);
void RegisterFadePanel(engine::TypeRegistry&);
void RegisterSettingPanel(engine::TypeRegistry&);
void RegisterBasePanel(engine::TypeRegistry&);
void RegisterEndlessPanel(engine::TypeRegistry&);
void RegisterUIInputModule(engine::TypeRegistry&);
void RegisterSettingContent(engine::TypeRegistry&);
void RegisterBindingTable(engine::TypeRegistry&);
void RegisterSliderSetting(engine::TypeRegistry&);
void RegisterToggleSetting(engine::TypeRegistry&);
void RegisterWeaponIcon(engine::TypeRegistry&);
void RegisterPlayerHealthFillBar(engine::TypeRegistry&);
void RegisterPlayerShaqiFillBar(engine::TypeRegistry&);
void RegisterMainMenuController(engine::TypeRegistry&);
void RegisterQuitCue(engine::TypeRegistry&);
void RegisterTeachCue(engine::TypeRegistry&);
void RegisterPlayer(engine::TypeRegistry&);
void RegisterPlayerWeapon(engine::TypeRegistry&);
void RegisterFixedAspectRatioCamera(engine::TypeRegistry&);
// Defined beside its class: that .cpp lists the fields by name through engine::RegisterComponent,
// so a new field is added there and this list stays as it is.
void RegisterCameraController(engine::TypeRegistry&);
void RegisterCameraShake(engine::TypeRegistry&);
// One function can cover several classes, as the note at its call says of this one, so a class
// with no line of its own here may still be registered.
void RegisterAttack(engine::TypeRegistry&);
void RegisterParry(engine::TypeRegistry&);
void RegisterPerfectDodge(engine::TypeRegistry&);
void RegisterPlayerLightSetting(engine::TypeRegistry&);
void RegisterMobileInputBridge(engine::TypeRegistry&);
void RegisterMobileInputBtn(engine::TypeRegistry&);
void RegisterOperatePanel(engine::TypeRegistry&);
void RegisterTouchButtonLook(engine::TypeRegistry&);
void RegisterTouchPlacement(engine::TypeRegistry&);
void RegisterBandPlacement(engine::TypeRegistry&);
void RegisterBone(engine::TypeRegistry&);
void RegisterStickController(engine::TypeRegistry&);
void RegisterStickEffect(engine::TypeRegistry&);
void RegisterBoneEffect(engine::TypeRegistry&);
void RegisterRibbonTrailEffect(engine::TypeRegistry&);
void RegisterImpulseEffect(engine::TypeRegistry&);
void RegisterBlurMatSetting(engine::TypeRegistry&);
void RegisterLayerBlurManager(engine::TypeRegistry&);
void RegisterHitEffects(engine::TypeRegistry&);
void RegisterColliderDump(engine::TypeRegistry&);
void RegisterDebugPointer(engine::TypeRegistry&);
void RegisterTeachStageManager(engine::TypeRegistry&);
void RegisterTipAreas(engine::TypeRegistry&);
void RegisterTeachContent(engine::TypeRegistry&);
void RegisterTeachContentPanel(engine::TypeRegistry&);
void RegisterTeachKeyHints(engine::TypeRegistry&);
void RegisterLessonCardLayout(engine::TypeRegistry&);
void RegisterMinion(engine::TypeRegistry&);
void RegisterEnemySpawnManager(engine::TypeRegistry&);
void RegisterWarningLight(engine::TypeRegistry&);
void RegisterMinion_1_Canvas(engine::TypeRegistry&);
void RegisterMinion_1_HealthFillBar(engine::TypeRegistry&);
void RegisterMinion_1_ShaqiFillBar(engine::TypeRegistry&);

// No GameOptions reach this function, so headless, touch and debug runs register the same set, the
// debugging aids and touch classes included.
void RegisterComponents(engine::Engine& engine) {
    engine::RecordRegistry& records = engine::RecordRegistry::Of(engine);
    RegisterAnimationSO(records);
    RegisterAudioSO(records);
    RegisterWeaponSO(records);
    // Both registries must come from the same engine argument, or the records and components would
    // end up split between two engines.
    engine::TypeRegistry& types = engine::TypeRegistry::Of(engine);
    RegisterWallDetect(types);
    RegisterTargetDetect(types);
    RegisterPhysicsCheck(types);
    RegisterLogicRootFollow(types);
    RegisterMonoController(types);
    RegisterParallaxLayer(types);
    RegisterAlphaController(types);
    RegisterPlayerAnimation(types);
    RegisterMinionAnimation(types);
    RegisterMedicineMask(types);
    RegisterPlayerPanel(types);
    RegisterMainMenuPanel(types);
    RegisterFadePanel(types);
    RegisterSettingPanel(types);
    RegisterBasePanel(types);
    RegisterEndlessPanel(types);
    RegisterUIInputModule(types);
    RegisterSettingContent(types);
    RegisterBindingTable(types);
    RegisterSliderSetting(types);
    RegisterToggleSetting(types);
    RegisterWeaponIcon(types);
    RegisterPlayerHealthFillBar(types);
    RegisterPlayerShaqiFillBar(types);
    RegisterMainMenuController(types);
    RegisterQuitCue(types);
    RegisterTeachCue(types);
    RegisterPlayer(types);
    RegisterPlayerWeapon(types);
    // Registers just targetCamera and targetAspect; the last screen size and the viewport are
    // worked out at run time and stay out.
    RegisterFixedAspectRatioCamera(types);
    // Covers the tuning fields but leaves out running state such as smoothVelocity, shakeElapsed
    // and isHitStopping, which the controller builds up itself.
    RegisterCameraController(types);
    RegisterCameraShake(types);
    RegisterAttack(types);  // with PreAttack and MinionWeapon
    RegisterParry(types);   // with ParryReturn
    RegisterPerfectDodge(types);
    RegisterPlayerLightSetting(types);
    RegisterMobileInputBridge(types);
    RegisterMobileInputBtn(types);
    RegisterOperatePanel(types);
    RegisterTouchButtonLook(types);
    RegisterTouchPlacement(types);
    RegisterBandPlacement(types);
    // Registers endCenter, endOffset and the two widths, but not endPos, since UpdateEndPos
    // derives it: with p the position of endCenter, it holds p, p + endOffset and p - endOffset.
    RegisterBone(types);
    RegisterStickController(types);
    RegisterStickEffect(types);
    RegisterBoneEffect(types);
    RegisterRibbonTrailEffect(types);
    RegisterImpulseEffect(types);
    RegisterBlurMatSetting(types);
    RegisterLayerBlurManager(types);
    RegisterHitEffects(types);
    RegisterColliderDump(types);
    RegisterDebugPointer(types);
    RegisterTeachStageManager(types);
    RegisterTipAreas(types);  // JumpTipArea, RunTipArea, FormalTeachArea
    RegisterTeachContent(types);
    RegisterTeachContentPanel(types);
    RegisterTeachKeyHints(types);
    RegisterLessonCardLayout(types);
    RegisterMinion(types);
    RegisterEnemySpawnManager(types);
    RegisterWarningLight(types);
    RegisterMinion_1_Canvas(types);
    RegisterMinion_1_HealthFillBar(types);
    RegisterMinion_1_ShaqiFillBar(types);
}

}  // namespace game
