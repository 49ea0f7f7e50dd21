/*
 * Moves the camera node in the late frame step and lays a decaying shake over the glide.
 * OnLateFrame blends the positions in lookTargets into a goal, smooths toward it on scaled time,
 * then calls StepShake, which runs on unscaled time and so keeps going while HitStop holds the
 * time scale down. StartShake only sets up the state that later frames play out, and may start
 * HitStop.
 */
#include "game/Scripts/Camera/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"

namespace game {

void RegisterCameraController(engine::TypeRegistry& types) {
    engine::RegisterComponent<CameraController>(types, "CameraController", [](auto& r) {
        r.Field("lookTargets", &CameraController::lookTargets);
        r.Field("followOffset", &CameraController::followOffset);
        r.Field("playerWeight", &CameraController::playerWeight);
        r.Field("enemyWeight", &CameraController::enemyWeight);
        r.Field("lookAheadDistance", &CameraController::lookAheadDistance);
        r.Field("enableLookAhead", &CameraController::enableLookAhead);
        r.Field("defaultDuration", &CameraController::defaultDuration);
        r.Field("defaultMagnitude", &CameraController::defaultMagnitude);
        r.Field("shakeDirection", &CameraController::shakeDirection);
        r.Field("randomness", &CameraController::randomness);
        r.Field("shakeCurve", &CameraController::shakeCurve);
        r.Field("enableHitStop", &CameraController::enableHitStop);
        r.Field("hitStopDuration", &CameraController::hitStopDuration);
        r.Field("hitStopTimeScale", &CameraController::hitStopTimeScale);
        r.Field("cameraMoveSpeed", &CameraController::cameraMoveSpeed);
        r.Field("playOnStart", &CameraController::playOnStart);
    });
}

namespace {

engine::Vec2 NormalizedOrZero(engine::Vec2 v) {
    float l = v.Length();
    return l > 0.00001f ? v / l : engine::Vec2{};
}

// A critically damped spring toward `target`, as cameras usually glide.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x). With cameraMoveSpeed 7, omega is 14; at dt = 1/60, x is 0.233 and
    // decay 0.792. At dt = 0, decay is 1 and temp 0, so the position holds still.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        // By now out equals target, so the velocity becomes zero and the next step starts from
        // rest.
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

}  // namespace

engine::Rect CameraController::LetterboxRect(float a) {
    if (a >= kLetterboxAspect) return {0, 0, 1, 1};
    // A 4:3 screen gives h = 0.75 and a y offset of 0.125: two equal bars of an eighth each.
    float h = a / kLetterboxAspect;
    return {0, (1 - h) * 0.5f, 1, h};
}

void CameraController::OnStart() {
    if (playOnStart) StartShake(defaultMagnitude, shakeDirection, defaultDuration, true);
    if (engine::Camera* main = engine::Camera::Main()) {
        int w = 0, h = 0;
        engine::Camera::ScreenSize(w, h);
        if (w > 0 && h > 0) main->rect = LetterboxRect(static_cast<float>(w) / static_cast<float>(h));
    }
}

void CameraController::OnDisable() {
    // A hit-stop cut short gives its share of the time scale back with its routine.
    if (isHitStopping) {
        StopRoutine(hitStopRoutine_);
        // The stopped routine does not reach its own last line; left true, the flag would keep
        // StartShake from starting another hit-stop.
        isHitStopping = false;
    }
}

void CameraController::OnLateFrame() {
    // Order is kept, which matters because slot 0 gets playerWeight: if that node is gone, the
    // next target moves up and takes its weight.
    std::erase_if(lookTargets, [](const engine::Ref<engine::Node>& n) { return !n; });
    if (lookTargets.empty()) return;
    engine::Vec3 p0 = lookTargets[0]->WorldPosition();
    engine::Vec3 m = p0;
    size_t n = lookTargets.size() - 1;
    if (n >= 1) {
        m = {};
        for (size_t i = 1; i < lookTargets.size(); ++i) m += lookTargets[i]->WorldPosition();
        m = m / static_cast<float>(n);
    }
    // Player at x = 0, others at 4 and 8: m.x is 6, and weights 0.8 and 0.2 give 1.2 before the
    // offset. The weights are not normalised, so a sum other than 1 scales the goal's distance
    // from the world origin.
    engine::Vec2 p = followOffset.xy() + p0.xy() * playerWeight + m.xy() * enemyWeight;
    engine::Node& cam = GetNode();
    // The glide goes on from where the camera stood before last frame's shake: smoothed from the
    // shaken place, the offsets of a shake would add up while the time scale is 0 (a hit-stop),
    // and sway the view far off the fighters.
    engine::Vec3 at = cam.WorldPosition() - engine::Vec3(appliedShake_.x, appliedShake_.y, 0);
    float dt = engine::Time::DeltaTime();
    engine::Vec3 next = at;
    if (cameraMoveSpeed > 0) {
        float smoothTime = 1.0f / cameraMoveSpeed;
        next = {SmoothDamp(at.x, p.x, smoothVelocity.x, smoothTime, dt),
                SmoothDamp(at.y, p.y, smoothVelocity.y, smoothTime, dt),
                SmoothDamp(at.z, -10, smoothVelocity.z, smoothTime, dt)};
    } else {
        smoothVelocity = {};  // stopped (the counter's slide): it must not drift on at its last speed
    }
    StepShake();
    // Kept apart from currentShakeOffset because StopShake can zero that between frames while the
    // node still stands at the shaken place.
    appliedShake_ = currentShakeOffset;
    cam.SetWorldPosition(next + engine::Vec3(appliedShake_.x, appliedShake_.y, 0));
}

// A call during a shake restarts it with the new values; a hit-stop already running is not
// extended.
void CameraController::StartShake(float magnitude, std::optional<engine::Vec2> direction, float duration,
                                  bool withHitStop) {
    shakeDuration = duration > 0 ? duration : defaultDuration;
    shakeMagnitude = magnitude > 0 ? magnitude : defaultMagnitude;
    if (direction && direction->Length() > 0) shakeDirection = NormalizedOrZero(*direction);
    shakeElapsed = 0;
    isShaking = true;
    if (withHitStop && enableHitStop && !isHitStopping) hitStopRoutine_ = StartRoutine(HitStop());
}

void CameraController::StopShake() {
    isShaking = false;
    currentShakeOffset = {};
}

void CameraController::StepShake() {
    if (!isShaking) return;
    shakeElapsed += engine::Time::UnscaledDeltaTime();
    // A duration of zero, possible when the default is zero too, ends the shake at once instead of
    // being divided by.
    float t = shakeDuration > 0 ? shakeElapsed / shakeDuration : 1;
    if (t >= 1) {
        StopShake();
        return;
    }
    t = std::max(t, 0.0f);
    float e = shakeCurve.Evaluate(t) * shakeMagnitude;
    engine::Vec2 r = engine::Random::InsideUnitCircle();
    engine::Vec2 d = NormalizedOrZero(shakeDirection);
    // Normalised after blending, so randomness alters only the direction and e sets the length. At
    // 0.3 the random part is at most 0.3 against 0.7, so the offset keeps to the side a non-zero
    // shakeDirection points to.
    engine::Vec2 v = NormalizedOrZero(r * randomness + d * (1 - randomness));
    currentShakeOffset = v * e;
}

engine::Routine CameraController::HitStop() {
    isHitStopping = true;
    // Held for the wait and given back at its end; whatever else runs then (a slow motion, the
    // pause) keeps its own share, so nothing has to be remembered and restored.
    TimeScaleMixer::Source stop = TimeScaleMixer::Instance().Add("hitStop", hitStopTimeScale);
    // Real time, because a wait on scaled time would not end while the scale is 0.
    co_await engine::RealSeconds(hitStopDuration);
    stop.Release();
    isHitStopping = false;
}

// Values other than -1 and 1 clear the whole offset, y and z included; those two change only x.
void CameraController::UpdateFollowOffset(int dir) {
    if (dir == -1)
        followOffset.x = -20;
    else if (dir == 1)
        followOffset.x = 20;
    else
        followOffset = {0, 0, 0};
}

void CameraController::AddLookTarget(engine::Node* newTarget) {
    if (!newTarget) return;
    // A node listed twice would count twice in the mean of the others.
    for (auto& t : lookTargets)
        if (t == newTarget) return;
    lookTargets.push_back(newTarget);
}

void CameraController::RemoveLookTarget(engine::Node* newTarget) {
    std::erase_if(lookTargets, [newTarget](const engine::Ref<engine::Node>& t) { return t == newTarget; });
}

namespace {
struct CameraTraceSection {
    bool added = false;
};
}  // namespace

void CameraController::AddTraceSection() {
    bool& added = engine::Engine::Get().State<CameraTraceSection>().added;
    if (added) return;
    added = true;
    // Looks the instance up at each call instead of capturing it, so the section can outlive a
    // controller and yields null while there is none.
    engine::Trace::AddSection("camera", []() -> engine::Trace::Json {
        CameraController* controller = Instance();
        if (!controller) return nullptr;
        const engine::Vec3 at = controller->GetNode().WorldPosition();
        engine::Trace::Json targets = engine::Trace::Json::array();
        for (auto& t : controller->lookTargets)
            if (t) targets.push_back(t->Name());
        return engine::Trace::Json{{"x", at.x}, {"y", at.y}, {"lookTargets", targets}};
    });
}

}  // namespace game
