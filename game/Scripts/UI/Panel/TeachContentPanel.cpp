/*
 * Shows the tutorial's tips, its icon and the card of the current lesson, driven by events and by
 * direct calls. Elements are created by Place and leave through TeachContent's fade, whose
 * callback clears the matching field. One flag, isCleaning, is shared by these fades, so a hide
 * requested while another is running starts no second fade. Completed missions are kept apart from
 * the card, in ticks_ under the lesson's name, and ShowTicks applies them whenever a mission
 * completes or a new card goes up.
 */
#include "game/Scripts/UI/Panel/TeachContentPanel.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/UI/TeachContent/TeachContent.h"

namespace game {

void RegisterTeachContentPanel(engine::TypeRegistry& types) {
    engine::RegisterComponent<TeachContentPanel>(types, "TeachContentPanel", [](auto& r) {
        r.Field("father", &TeachContentPanel::father);
        r.Field("fadeDuration", &TeachContentPanel::fadeDuration);
        r.Field("type1_position", &TeachContentPanel::type1_position);
        r.Field("type2_position", &TeachContentPanel::type2_position);
    });
}

namespace {
using Action = engine::Callback<void()>;
struct ListenedEvent {
    EventName<> event;
    void (TeachContentPanel::*method)();
};
// OnStart and OnDisable both walk this table, so a row added here is registered and unregistered
// alike.
constexpr ListenedEvent kListeners[] = {
    {Events::ShowJumpTip, &TeachContentPanel::ShowJumpTip},
    {Events::HideJumpTip, &TeachContentPanel::HideJumpTip},
    {Events::ShowRunTip, &TeachContentPanel::ShowRunTip},
    {Events::HideRunTip, &TeachContentPanel::HideRunTip},
    {Events::ShowTeachIcon, &TeachContentPanel::ShowTeachIcon},
};
}  // namespace

void TeachContentPanel::OnStart() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    engine::Ref<engine::UIGroup> group = canvasGroup;
    float duration = fadeDuration;
    // The lambda captures nothing and takes its values as parameters: a coroutine copies those
    // into its own frame, while captures would live in the lambda object, which is gone after this
    // statement.
    StartRoutine([](engine::Ref<engine::UIGroup> g, float d) -> engine::Routine {
        if (g) g->alpha = 0;
        float elapsed = 0;
        while (elapsed < d) {
            elapsed += engine::Time::DeltaTime();
            // Clamped because the last step can overshoot: with d = 0.5 and frames of 0.2, alpha
            // goes 0.4, 0.8, then 1.2 cut to 1.
            if (g) g->alpha = std::min(1.0f, elapsed / d);
            co_await engine::NextFrame{};
        }
        if (g) g->alpha = 1;
    }(group, duration));
    for (const ListenedEvent& l : kListeners)
        EventCenter::Instance().AddEventListener(l.event, Action::Bind(this, l.method));
    listening_ = true;
}

void TeachContentPanel::OnDisable() {
    // A disable can come before OnStart has registered anything; the flag also keeps a second
    // disable from removing twice.
    if (!listening_) return;
    listening_ = false;
    for (const ListenedEvent& l : kListeners)
        EventCenter::Instance().RemoveEventListener(l.event, Action::Bind(this, l.method));
}

// Returns null when the element cannot be created. The callers leave their field empty in that
// case, so the next show request tries again.
engine::Node* TeachContentPanel::Place(const std::string& path, engine::Vec3 position) {
    engine::Node* parent = father ? father.Get() : &GetNode();
    engine::Node* element = engine::Resources::Get().Instantiate(path, parent);
    if (!element) return nullptr;
    element->SetLocalPosition(position);
    element->SetLocalScale({1, 1, 1});
    return element;
}

void TeachContentPanel::ShowJumpTip() {
    if (!currentJumpTip) currentJumpTip = Place("UI/TeachContent/JumpTip", kTipPosition);
}

void TeachContentPanel::ShowRunTip() {
    if (!currentRunTip) currentRunTip = Place("UI/TeachContent/RunTip", kTipPosition);
}

// `tip` names the field, not the node, so one routine serves both tips and the callback can clear
// the right one after the fade. A tip without TeachContent cannot fade and is destroyed at once.
void TeachContentPanel::HideTip(engine::Ref<engine::Node> TeachContentPanel::*tip) {
    engine::Node* shown = (this->*tip).Get();
    if (!shown || isCleaning) return;
    TeachContent* content = shown->Find<TeachContent>();
    if (!content) {
        engine::Object::Destroy(shown);
        this->*tip = nullptr;
        return;
    }
    isCleaning = true;
    // The fade may outlast the panel; the Ref then tests false and the callback leaves without
    // touching it.
    engine::Ref<TeachContentPanel> self(this);
    content->DisableMe([self, tip] {
        if (!self) return;
        (self.Get()->*tip) = nullptr;
        self->isCleaning = false;
    });
}

void TeachContentPanel::HideJumpTip() {
    HideTip(&TeachContentPanel::currentJumpTip);
}

void TeachContentPanel::HideRunTip() {
    HideTip(&TeachContentPanel::currentRunTip);
}

void TeachContentPanel::ShowTeachIcon() {
    if (currentTeachIcon) return;
    currentTeachIcon = Place("UI/TeachContent/TeachIcon", kIconPosition);
    ShowTeachStageContent();
}

// Reads the lesson from the manager at the moment the card is built, so a stage that changed
// during the previous card's fade is the one shown. Does nothing while a card is still recorded.
void TeachContentPanel::ShowTeachStageContent() {
    if (currentTeachStage) return;
    TeachStageManager* manager = TeachStageManager::Instance();
    if (!manager) return;
    teachStageStringPath = TeachStageManager::StageName(manager->currentTeachStage);
    engine::Node* card = Place("UI/TeachContent/" + teachStageStringPath, type1_position);
    if (!card) return;
    currentTeachStage = card;
    if (card->CompareTag("PreAttack")) card->SetLocalPosition(type2_position);
    currentTeachContent = card->Find<TeachContent>();
    ShowTicks();
}

void TeachContentPanel::HideTeachStageContent() {
    // A new lesson: none of its missions is done yet, even if this hide is dropped.
    ticksLesson_.clear();
    ticks_.clear();
    // No card up yet (the player has not reached the lessons): the icon brings the right one later.
    if (isCleaning || !currentTeachContent) return;
    isCleaning = true;
    engine::Ref<TeachContentPanel> self(this);
    engine::Ref<TeachContent> old = currentTeachContent;
    currentTeachContent->DisableMe([self, old] {
        if (!self) return;
        // Has to be cleared before ShowTeachStageContent below, which returns early while a card
        // is recorded.
        self->currentTeachStage = nullptr;
        self->isCleaning = false;
        if (old) old->ClearFinishedList();
        self->ShowTeachStageContent();
    });
}

void TeachContentPanel::HideTeachIcon() {
    if (isCleaning) return;
    TeachContent* icon = currentTeachIcon ? currentTeachIcon->Find<TeachContent>() : nullptr;
    // With neither icon nor card there is no fade to run `finish`, so this must return before
    // isCleaning is set, or the flag would stay on.
    if (!icon && !currentTeachContent) return;
    isCleaning = true;
    engine::Ref<TeachContentPanel> self(this);
    auto finish = [self] {
        if (!self) return;
        self->currentTeachStage = nullptr;
        self->isCleaning = false;
        if (self->currentTeachContent) self->currentTeachContent->ClearFinishedList();
        self->currentTeachIcon = nullptr;
    };
    if (!icon) {
        currentTeachContent->DisableMe(finish);
        return;
    }
    // Icon and card fade together, but only the icon's fade carries `finish`, so the shared state
    // is reset once.
    if (currentTeachContent) currentTeachContent->DisableMe({});
    icon->DisableMe(finish);
}

void TeachContentPanel::MissionCompleted(int missionIndex) {
    TeachStageManager* manager = TeachStageManager::Instance();
    // Rejecting negative indexes here is what makes the cast to size_t in ShowTicks valid.
    if (!manager || missionIndex < 0) return;
    // A mission may complete while the lesson's card is not up yet (the last one still fading out
    // after a lesson change): its tick waits for the card.
    const std::string lesson = TeachStageManager::StageName(manager->currentTeachStage);
    // Example: the stage has moved on while the old card still fades, and mission 1 completes. The
    // 1 is stored under the new name, ShowTicks returns because teachStageStringPath still holds
    // the old one, and the new card's own ShowTicks call lights mark 1.
    if (lesson != ticksLesson_) {
        ticksLesson_ = lesson;
        ticks_.clear();
    }
    if (std::find(ticks_.begin(), ticks_.end(), missionIndex) == ticks_.end()) ticks_.push_back(missionIndex);
    ShowTicks();
}

void TeachContentPanel::ShowTicks() {
    // Only on the card of the lesson the ticks belong to, never on one still fading out.
    if (!currentTeachStage || !currentTeachContent || teachStageStringPath != ticksLesson_) return;
    auto& marks = currentTeachContent->finishedList;
    // Safe to repeat, as lighting a lit mark changes nothing. With three marks and ticks 0 and 3,
    // mark 0 lights and 3 is skipped as out of range; empty slots are skipped too.
    for (int i : ticks_)
        if (static_cast<size_t>(i) < marks.size() && marks[static_cast<size_t>(i)])
            marks[static_cast<size_t>(i)]->SetActive(true);
}

}  // namespace game
