/*
 * Fades a tutorial element in on enable and collects its tick-mark nodes, then fades it out once
 * on request and destroys it. Both fades step canvasGroup's alpha by frame time and still run
 * their course when there is no group.
 */
#include "game/Scripts/UI/TeachContent/TeachContent.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflect.h"

namespace game {

void RegisterTeachContent(engine::TypeRegistry& types) {
    engine::RegisterComponent<TeachContent>(
        types, "TeachContent", [](auto& r) { r.Field("fadeDuration", &TeachContent::fadeDuration); });
}

void TeachContent::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    fadeIn_ = StartRoutine(FadeIn());
    FindAllFinished();
}

void TeachContent::FindAllFinished() {
    // Cleared first so that enabling the element again does not list the same marks twice.
    finishedList.clear();
    GetNode().Visit([this](engine::Node& n) {
        if (n.IsAlive() && n.Name().find("Finished") != std::string::npos) finishedList.emplace_back(&n);
    });
    for (auto& mark : finishedList) engine::Log::Info("Found: " + mark->Name());
}

engine::Routine TeachContent::FadeIn() {
    if (canvasGroup) canvasGroup->alpha = 0;
    float elapsed = 0;
    // With fadeDuration 0.5, a 0.1 s frame adds 0.2 to the alpha. A zero duration skips the loop,
    // and with it the division, and goes straight to full alpha.
    while (elapsed < fadeDuration) {
        elapsed += engine::Time::DeltaTime();
        if (canvasGroup) canvasGroup->alpha = std::min(1.0f, elapsed / fadeDuration);
        co_await engine::NextFrame{};
    }
    if (canvasGroup) canvasGroup->alpha = 1;
}

void TeachContent::DisableMe(std::function<void()> callback) {
    if (fadingOut_) return;  // one way out: a second request would call back twice
    StopRoutine(fadeIn_);
    fadingOut_ = true;
    StartRoutine(FadeOut(std::move(callback)));
}

engine::Routine TeachContent::FadeOut(std::function<void()> callback) {
    // Starts from full alpha even when the fade-in was stopped partway.
    if (canvasGroup) canvasGroup->alpha = 1;
    float elapsed = 0;
    while (elapsed < fadeDuration) {
        elapsed += engine::Time::DeltaTime();
        if (canvasGroup) canvasGroup->alpha = 1 - std::min(1.0f, elapsed / fadeDuration);
        co_await engine::NextFrame{};
    }
    if (canvasGroup) canvasGroup->alpha = 0;
    // The callback runs while this node still exists; destruction is requested only afterwards.
    if (callback) callback();
    engine::Object::Destroy(&GetNode());
}

}  // namespace game
