/*
 * Sorts the toasts from the server into notices, level-up dialogs and unlocked-template dialogs,
 * shows them, and acknowledges them. ShowToasts is the entry; point awards go through Launch to
 * LaunchOn, which places a notice at the tab's running offset or sends it to wait. The waiting
 * list lives in the run state and is shared by all tabs. Timers drive the rest: they close
 * notices, look for windows that a notice would cover, and call LaunchWaiting when there may be
 * room. Tabs can close while such a timer runs, so callbacks are bound to the controller or hold a
 * handle to it.
 */
#include "client/shell/notices/toast_manager.hpp"

#include <algorithm>

#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/shell/notices/level_up_dialog.hpp"
#include "client/shell/notices/notice_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"

namespace quorvel {

using namespace engine;
using LoggingVM::Log;

namespace {

constexpr float kToastWidth = 340;

}  // namespace

namespace ToastManager {
namespace {

constexpr float kBuffer = 5;
/// How often a notice that waits for a window to close looks again.
constexpr int kRoomCheckMilliseconds = 500;
/// How often a notice that shows looks for a window opened beneath it since, to make way for it.
constexpr int kCoverCheckMilliseconds = 100;

// A toast for several tabs has one entry for each tab where it waits. The handle lets
// LaunchWaiting drop the entries of tabs that have closed.
struct WaitingToast {
    engine::Handle<SceneController> Controller;
    Toast Of;
};

struct State {
    // The IDs handled in this run, so that a toast the server sends again is not shown twice.
    HashSet<std::int64_t> ToastsShown;
    /// The notices that wait for room on their tab, in the order they came.
    std::vector<WaitingToast> Waiting;
};

// Counts the notices that are still children of the layer, so one that is fading out keeps its
// place until it is gone.
int ShowingOn(SceneController& controller) {
    const auto& children = controller.PersistantDialogs().Children();
    return static_cast<int>(
        std::ranges::count_if(children, [](const Object* child) { return child->Get<ToastDialog>() != nullptr; }));
}

// Declared ahead because the functions call each other in a circle: LaunchOn may call WaitForRoom,
// whose timer calls LaunchWaiting, which calls LaunchOn.
bool LaunchOn(SceneController& controller, const Toast& toast);
void ToastClosed(SceneController& controller);

/// Shows as many of the tab's waiting notices as it has room for, in the order they came.
void LaunchWaiting(SceneController& controller) {
    std::vector<WaitingToast>& waiting = RunState<State>().Waiting;
    std::erase_if(waiting, [](const WaitingToast& entry) { return !entry.Controller; });
    while (ShowingOn(controller) < MostShownAtOnce) {
        const auto next = std::ranges::find_if(
            waiting, [&](const WaitingToast& entry) { return entry.Controller.Get() == &controller; });
        if (next == waiting.end()) {
            return;
        }
        // Copied before the erase, which destroys the entry.
        const Toast toast = next->Of;
        waiting.erase(next);
        // A refused toast is back at the front of the list by now, so going on would pick the same
        // one again without end.
        if (!LaunchOn(controller, toast)) {
            return;
        }
    }
}

/// Where an object stands on the screen once grown to its full size, as a window does while it opens.
Rect AtFullSize(const Object& object) {
    // The object's own scale is left out: its unscaled rectangle is moved by its position and
    // taken to the screen through the parent. A window that is still growing thus counts with the
    // space it will fill.
    const Rect local = object.RectTransform().LocalRect().Moved(Vector2(object.Transform().LocalPosition()));
    return object.Parent() ? object.Parent()->RectTransform().FlatToScreen().Bounds(local) : local;
}

/// The rectangle of each window of the tab that dims what lies beneath it, such as the end of a battle.
std::vector<Rect> ModalWindowsOn(const SceneController& controller) {
    std::vector<Rect> windows;
    for (const Object* layer :
         {&controller.SceneContainer(), &controller.PersistantDialogs(), &controller.ModalContainer()}) {
        for (const Dialog* dialog : layer->GetAllInChildren<Dialog>()) {
            // Notices are not modal, so they never count as windows that block one another.
            if (dialog->IsModal && dialog->IsOpenOrOpening() && dialog->Owner().IsActiveInHierarchy()) {
                windows.push_back(AtFullSize(dialog->Owner()));
            }
        }
    }
    return windows;
}

/// A notice that would cover such a window waits for it to close, or for the notices above it to make room.
void WaitForRoom(SceneController& controller, const Toast& toast) {
    std::vector<WaitingToast>& waiting = RunState<State>().Waiting;
    // It goes in at the front, so that it is tried before the toasts that were already waiting.
    waiting.insert(waiting.begin(), {Handle(controller), toast});
    TimerVM::Delay("ToastManager.WaitForRoom-DontPauseTests", kRoomCheckMilliseconds,
                   controller.Bind([&controller] { LaunchWaiting(controller); }));
}

/// A notice that a window opens beneath while it shows makes way for it, as one that would cover a window waits, and
/// shows again once there is room.
void MakeWayForWindows(SceneController& controller, const Handle<ToastDialog>& shown, const Toast& toast) {
    TimerVM::Delay("ToastManager.MakeWay-DontPauseTests", kCoverCheckMilliseconds,
                   controller.Bind([&controller, shown, toast] {
                       // The notice has closed or is closing, so the watch ends here without
                       // arming another timer.
                       if (!shown || !shown->IsOpenOrOpening()) {
                           return;
                       }
                       const Rect at = AtFullSize(shown->Owner());
                       if (std::ranges::none_of(ModalWindowsOn(controller),
                                                [&at](const Rect& window) { return window.Overlaps(at); })) {
                           // The timer fires once, so the watch goes on by starting a new one for
                           // as long as the notice is uncovered.
                           MakeWayForWindows(controller, shown, toast);
                           return;
                       }
                       Log("Toasts", "Toast {} makes way for the window opened beneath it", toast.ID);
                       // Destroying skips the fade and the closed callback, which only Timeout
                       // passes on. That is why ToastClosed is called by hand below.
                       shown->Owner().Destroy();
                       WaitForRoom(controller, toast);
                       ToastClosed(controller);
                   }));
}

bool IsPointAward(const Toast& toast) {
    return toast.Data && std::holds_alternative<ToastDataPointAward>(*toast.Data);
}

// Relies on IsPointAward being tested first, since the std::get after it throws for another kind.
bool IsAchievementAward(const Toast& toast) {
    return IsPointAward(toast) && ToastDialog::IsAchievement(std::get<ToastDataPointAward>(*toast.Data).Award);
}

// Picks the toasts whose data is of one kind. Those without data are left out, so callers may
// dereference the data and std::get that kind without a check.
template <class Kind>
std::vector<Toast> OfKind(const std::vector<Toast>& toasts) {
    std::vector<Toast> found;
    std::ranges::copy_if(toasts, std::back_inserter(found),
                         [](const Toast& toast) { return toast.Data && std::holds_alternative<Kind>(*toast.Data); });
    return found;
}

void ToastClosed(SceneController& controller) {
    // The layer is looked at when the timer fires, not at the call, so a notice removed in between
    // no longer counts.
    TimerVM::Delay("ToastManager.ToastClosed", 5, controller.Bind([&controller] {
        const auto& toasts = controller.PersistantDialogs().Children();
        if (std::ranges::none_of(toasts, [](const Object* child) { return child->Get<ToastDialog>() != nullptr; })) {
            Log("ToastManager", "Resetting the offset");
            controller.ToastOffset = InitialOffset;
            // The notices that waited follow once the tab is clear, so that each turn starts from the top.
            LaunchWaiting(controller);
        } else {
            Log("ToastManager", "Not resetting the offset since toast dialogs still exist");
        }
    }));
}

/// Returns whether it is showing; otherwise it waits for room.
bool LaunchOn(SceneController& controller, const Toast& toast) {
    Log("Toasts", "Launching toast {}", toast.ToString());
    // Raises a smaller value, such as zero, to the place of the first notice.
    if (controller.ToastOffset < InitialOffset) {
        controller.ToastOffset = InitialOffset;
    }
    auto& dialog = MakeDialog<ToastDialog>(controller.PersistantDialogs(), controller.Stack(), toast,
                                           [handle = Handle(controller)] {
                                               if (handle) {
                                                   ToastClosed(*handle);
                                               }
                                           });
    // The notice has to be opened and placed before its rectangle can be compared with the
    // windows.
    const float height = dialog.InitPosition(controller.ToastOffset);
    const Rect shown = AtFullSize(dialog.Owner());
    if (std::ranges::any_of(ModalWindowsOn(controller), [&](const Rect& window) { return window.Overlaps(shown); })) {
        Log("Toasts", "Toast {} waits for the window beneath it", toast.ID);
        // Taken away before the offset moves, so the next notice can use the same place.
        dialog.Owner().Destroy();
        WaitForRoom(controller, toast);
        return false;
    }
    // With a height of 60, the first notice sits at 7 and the next at 7 + 60 + 5 = 72.
    controller.ToastOffset += height + kBuffer;
    MakeWayForWindows(controller, Handle<ToastDialog>(dialog), toast);
    return true;
}

/// Returns whether it was a point award. A toast of a kind that this client cannot show is skipped, so that the
/// others are still shown and all are acknowledged.
bool Launch(const Toast& toast) {
    if (!IsPointAward(toast)) {
        Logging::LogWarning("Toasts", fmt::format("Skipping toast of unknown kind {}", toast.ToString()));
        return false;
    }
    std::vector<WaitingToast>& waiting = RunState<State>().Waiting;
    // A game may be open in several tabs, and each one decides for itself whether the notice shows
    // or waits.
    for (SceneController* controller : ControllersForToast(toast)) {
        // A newcomer queues behind those already waiting even if there is room, or it would
        // overtake them. Of five awards on a clear tab two show at once, then two more, then the
        // last.
        const bool queued = std::ranges::any_of(
            waiting, [&](const WaitingToast& entry) { return entry.Controller.Get() == controller; });
        if (queued || ShowingOn(*controller) >= MostShownAtOnce) {
            Log("Toasts", "Toast {} waits for room", toast.ID);
            waiting.push_back({Handle(*controller), toast});
        } else {
            LaunchOn(*controller, toast);
        }
    }
    // True even if the notice has to wait, so the sound belongs to the arrival of the award and
    // not to its showing.
    return true;
}

// Asks for the templates of all the unlocks in one request, then opens a dialog for each toast.
// Toasts with templates 3, 5 and 5, 8 ask for 3, 5, 8, and 5 appears in both dialogs.
void ShowTemplatesUnlocked(SceneController& last, const std::vector<Toast>& unlocks) {
    std::vector<TemplateIDType> ids;
    for (const Toast& toast : unlocks) {
        for (TemplateIDType id : std::get<ToastDataTemplateUnlocked>(*toast.Data).TemplateIDs) {
            if (std::ranges::find(ids, id) == ids.end()) {
                ids.push_back(id);
            }
        }
    }
    const StackRef stack = last.Stack();
    Message::GetTemplatesByIDAsync(
        SignIn::AuthOpt(), ids,
        WaitDialogVM::During(stack, "Getting templates...", "ToastGetTemplates",
                             [stack, unlocks](Reply<std::optional<std::vector<GameTemplateInfo>>> reply) {
                                 const auto& templates = reply.Require();
                                 for (const Toast& toast : unlocks) {
                                     std::vector<GameTemplateInfo> unlocked;
                                     for (TemplateIDType id :
                                          std::get<ToastDataTemplateUnlocked>(*toast.Data).TemplateIDs) {
                                         const auto found = std::ranges::find(templates, id, &GameTemplateInfo::ID);
                                         // A template that the reply lacks is passed over, and the
                                         // dialog opens with the others.
                                         if (found != templates.end()) {
                                             unlocked.push_back(*found);
                                         }
                                     }
                                     Open::TemplatesUnlocked(stack, std::move(unlocked));
                                 }
                             }));
}

// A failure is raised as an error, but the toasts stay in ToastsShown and do not show again in
// this run.
void EndAcknowledge(const Reply<>& reply) {
    reply.ThrowIfError();
}

}  // namespace

void Init() {
    // The account menu shows the level and the coins, which a toast or a coin refresh has just moved.
    ToastVM::Init(ShowToasts, [] { App().CoinsChanged.Raise(); });
}

std::vector<SceneController*> ControllersForToast(const Toast& toast) {
    if (toast.GameID) {
        return SceneControllers::RelevantToGame(*toast.GameID);
    }
    // With no tab at all the list is empty, and the toast is shown nowhere.
    SceneController* last = SceneControllers::LastOpt();
    return last ? std::vector{last} : std::vector<SceneController*>{};
}

// Filters first, then launches the notices, plays one sound, opens the dialogs, and at last
// remembers and acknowledges what passed the filters.
void ShowToasts(const std::vector<Toast>& all) {
    SceneController* last = SceneControllers::LastOpt();
    Log("Toasts", "Got toasts: {}", all.size());
    HashSet<std::int64_t>& shown = RunState<State>().ToastsShown;
    std::vector<Toast> toasts;
    std::ranges::copy_if(all, std::back_inserter(toasts),
                         [&](const Toast& toast) { return !shown.contains(toast.ID); });
    if (App().Profile.IsKelv) {
        // What is erased here is not in the lists below, so it is neither shown, remembered nor
        // acknowledged.
        std::erase_if(toasts, [](const Toast& toast) { return !IsAchievementAward(toast); });
    }
    Log("Toasts", "New toasts: {}", toasts.size());

    std::vector<Toast> levelUps = OfKind<ToastDataLevelUp>(toasts);
    const std::vector<Toast> unlocks = OfKind<ToastDataTemplateUnlocked>(toasts);
    bool anyPointAward = false;
    for (const Toast& toast : toasts) {
        // A toast without data also goes to Launch, which logs and skips it.
        const bool opensDialog = toast.Data && !IsPointAward(toast);
        if (!opensDialog) {
            // Launch stands first because || stops at a true left side; the other way round,
            // awards after the first would not be launched.
            anyPointAward = Launch(toast) || anyPointAward;
        }
    }

    const bool anyDialog = !levelUps.empty() || !unlocks.empty();
    // One sound for the whole batch, and dialogs win over point awards.
    if (anyDialog) {
        AudioVM::Play(AudioVM::Sound::PlayLevelUp);
    } else if (anyPointAward) {
        AudioVM::Play(AudioVM::Sound::PlayPointGain);
    }
    if (anyDialog && last) {
        // The highest level starts first: levels 5, 7 and 6 start as 7, 6, 5.
        std::ranges::stable_sort(levelUps, std::greater{},
                                 [](const Toast& toast) { return std::get<ToastDataLevelUp>(*toast.Data).NewLevel; });
        for (const Toast& toast : levelUps) {
            MakeDialog<LevelUpDialog>(last->PersistantDialogs(), last->Stack(), toast).StartDialog();
        }
        if (!unlocks.empty()) {
            ShowTemplatesUnlocked(*last, unlocks);
        }
    }

    std::vector<std::int64_t> ids;
    for (const Toast& toast : toasts) {
        // Toasts that still wait for room are included, since the waiting list already holds their
        // copies.
        shown.insert(toast.ID);
        ids.push_back(toast.ID);
    }
    Message::AcknowledgeToastAsync(SignIn::AuthOpt(), ids, EndAcknowledge);
}

}  // namespace ToastManager

ToastDialog::ToastDialog(StackRef stack, const Toast& toast, Action closedCB)
    : Dialog(stack), _closedCB(std::move(closedCB)) {
    // Checked before the std::get below, so that a wrong kind fails with this message.
    if (!toast.Data || !std::holds_alternative<ToastDataPointAward>(*toast.Data)) {
        throw std::runtime_error("Need toast handler");
    }
    _award = std::get<ToastDataPointAward>(*toast.Data).Award;
    // Not modal, so that ModalWindowsOn passes it over, and not positioned by the base, since
    // InitPosition does that.
    IsModal = false;
    SetPosition = false;
}

// Returns the achievement behind the award, or null if the award has none or the table does not
// know it. Callers use it as a yes or no as well as for its details.
const Achievement* ToastDialog::IsAchievement(const PointsAwarded& award) {
    const auto* earned = award.Find<PointsAwardedMetadataAchievement>();
    return earned ? AchievementList::TryFromEnum(earned->Achievement) : nullptr;
}

// Exactly one of the three icons shows: the trophy or the medal for an achievement, depending on
// IsTrophy, and the arrow for other points.
void ToastDialog::Build() {
    const Achievement* achievement = IsAchievement(_award);
    const bool isKelv = App().Profile.IsKelv;
    const Player* player = SignIn::CurrentPlayerOpt();
    Content(
        FloatingPanel(Row(Glyph(TrophyImage, "emoji_events", Theme::kLeadIconSize)
                              .Tint(Theme::kWarning)
                              .Hidden(!achievement || !achievement->IsTrophy()),
                          Glyph(AchievementImage, "military_tech", Theme::kLeadIconSize)
                              .Tint(Theme::kAccent)
                              .Hidden(!achievement || achievement->IsTrophy()),
                          Glyph(PointsUpArrow, "arrow_upward", Theme::kLeadIconSize)
                              .Tint(Theme::kSuccess)
                              .Hidden(achievement != nullptr),
                          Column(Paragraph(ToastText, RichTextUtility::Literal(ToastVM::AwardToText(_award, !isKelv))),
                                 Progress(ProgressBar, player ? player->PercentOfLevel() : 0).Hidden(isKelv || !player))
                              .Gap(Theme::kTightGap)
                              .Grow())
                          .Gap(Theme::kItemGap))
            .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
            .Width(kToastWidth));
    // The hook may have been emptied, and calling an empty std::function throws.
    if (!isKelv && NoticeHooks::Installed().SetTooltip) {
        NoticeHooks::Installed().SetTooltip(Owner(), ToastVM::AwardTooltip(_award));
    }
    TimerVM::Delay("ToastDialog.Close-DontPauseTests", kShowForMilliseconds, Bind([this] { Timeout(); }));
}

float ToastDialog::InitPosition(float yOffset) {
    // Opened first, so that there is content to measure. Anchors and pivot then put it at the top
    // centre, where a negative y moves it down.
    StartDialog();
    RectTransform().SetAnchors({0.5f, 1}, {0.5f, 1});
    RectTransform().SetPivot({0.5f, 1});
    // The offsets count from beneath the title bar, so that no toast hides a screen's title or its back button.
    RectTransform().SetAnchoredPosition({0, -(Theme::kBarHeight + yOffset)});
    // The height is read at once, so the layout cannot wait for the next frame. LaunchOn adds it
    // to the offset of the next notice.
    ForceLayoutPass();
    return RectTransform().Size().y;
}

void ToastDialog::Timeout() {
    if (IsDestroyed()) {
        return;
    }
    LoggingVM::Log("ToastDialog", "Timeout, closing");
    // The callback leads to ToastClosed, which resets the offset and lets waiting notices follow
    // once the tab is clear.
    CloseDialog(_closedCB, 1.f);
}

// One set for the run, so a hook replaced here applies to notices built afterwards.
NoticeHooks& NoticeHooks::Installed() {
    return RunState<NoticeHooks>();
}

}  // namespace quorvel
