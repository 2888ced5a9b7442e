/*
 * Lets the player choose a lasting reward and the artifacts to keep, then runs the super ascend as
 * a chain of steps. SuperAscendClicked checks the choices and asks the server for its time; the
 * answer lists the stored levels, and AbandonNext takes them one by one, each through its own
 * confirmation. DoAscend runs when that list is empty, resets the player and raises the counter of
 * the chosen reward. The toggles and the selection are read again at that last step, so the dialog
 * has to stay open until then.
 */
#include "client/idle/dialogs/super_ascend/kelv_super_ascend_dialog.hpp"

#include <algorithm>

#include "client/idle/dialogs/artifacts/kelv_artifact_card.hpp"
#include "client/idle/dialogs/super_ascend/kelv_ascend_flash.hpp"
#include "client/idle/dialogs/super_ascend/kelv_cannibalize_dialog.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kPopupFont = 20;
constexpr float kEffectSeconds = 3;

struct SuperAscendState {
    SuperAscendDialog::ServerTimeHook ServerTime;
};

}  // namespace

// Returned by reference so that other code can install the hook; while it is empty,
// SuperAscendClicked stops with a popup.
SuperAscendDialog::ServerTimeHook& SuperAscendDialog::ServerTime() {
    return RunState<SuperAscendState>().ServerTime;
}

SuperAscendDialog::SuperAscendDialog(StackRef stack, std::function<void()> postSuperAscend)
    : Dialog(std::move(stack)), _postSuperAscend(std::move(postSuperAscend)) {}

// The extra artifact counts at once, for this very super ascend: if the player may keep 2, the
// count is 3 while that reward is switched on and 2 again when it is switched off.
int SuperAscendDialog::ArtifactsToKeep() const {
    return KelvPlayerVM::Current().ArtifactsCanKeepThroughSuperAscend() + (ArtifactRewardToggle->IsOn() ? 1 : 0);
}

void SuperAscendDialog::Build() {
    KelvPlayer& player = KelvPlayerVM::Current();
    // Opening the dialog for a player who may not super ascend is an error of the caller, so
    // callers have to check first.
    Assert::Fatal(player.CanSuperAscend(), "Can't");
    const auto reward = [](ToggleRef& toggle, const char* name, const char* hint) {
        return RadioButton(toggle, name, hint);
    };
    DialogWindow("Super ascend", Paragraph("Super ascending starts your Idle progress over from the first level:"),
                 Column(Caption("- Every level in progress is abandoned for the AP its progress is worth."),
                        Caption("- Your advancements, techs, rewards and AP start again from nothing."),
                        Caption(ArtifactBulletPoint, ""))
                     .Gap(Theme::kDenseGap),
                 Section("Choose a lasting reward",
                         Column(reward(APGainRewardToggle, "More AP", "Every level gives more AP from now on."),
                                reward(ArtifactRewardToggle, "Another artifact",
                                       "Keep one more artifact through this and "
                                       "every later super ascend."),
                                reward(DigSpeedRewardToggle, "Faster digging", "Artifact digs finish sooner."),
                                reward(StartingAPRewardToggle, "Starting AP", "Begin again with AP to spend."))
                             .Gap(Theme::kTightGap)),
                 Section("Artifacts to keep", Paragraph(ArtifactInstructionLabel, ""),
                         Wrap().Gap(Theme::kItemGap).Named("ArtifactsContainer").As(ArtifactsContainer)),
                 Actions(SecondaryButton(CancelBtn, "Cancel"),
                         PrimaryButton(SuperAscendBtn, "Super ascend").WithIcon("keyboard_double_arrow_up")))
        .Width(Theme::kMediumDialogWidth);
    // One reward at a time.
    const std::vector<ToggleRef> toggles = {APGainRewardToggle, ArtifactRewardToggle, DigSpeedRewardToggle,
                                            StartingAPRewardToggle};
    for (const ToggleRef& toggle : toggles) {
        // Switching one reward on switches the others off. Switching one off does nothing to the
        // rest, so it is possible to have no reward chosen, which SuperAscendClicked checks for.
        // The list is captured by value because it is local to Build.
        toggle->ValueChanged.Add(*this, [this, toggles, toggle](bool on) {
            if (on) {
                for (const ToggleRef& other : toggles) {
                    if (other != toggle && other->IsOn()) {
                        other->SetIsOn(false);
                    }
                }
            }
            // Runs for off as well as on, since leaving the artifact reward lowers the number in
            // the texts.
            RefreshArtifactInstruction();
        });
    }
    // Both texts were built empty and get their first content here.
    RefreshArtifactInstruction();
    CancelBtn->Clicked.Add(*this, [this] { CloseDialog(); });
    SuperAscendBtn->Clicked.Add(*this, [this] { SuperAscendClicked(); });

    // A copy, so that adding the equipped artifacts does not change the player's own list.
    // Unequipped ones come first on screen.
    std::vector<std::shared_ptr<KelvArtifact>> all = player.UnequippedArtifacts;
    all.insert(all.end(), player.EquippedArtifacts.begin(), player.EquippedArtifacts.end());
    for (const auto& artifact : all) {
        // Placeholder entries get no card and no button, so a position in ArtifactButtons need not
        // match a position in this list.
        if (!artifact || artifact->ID == KelvArtifactID::Uneqipped || artifact->ID == KelvArtifactID::Destroyed) {
            continue;
        }
        ButtonRef pick;
        ObjectRef frame;
        Handle<KelvArtifactCard> shown;
        Node card = Column(Embed(shown, Stack(), artifact, nullptr, player, false)
                               .Size(KelvArtifactCard::kWidth, KelvArtifactCard::kHeight))
                        .Padding(Theme::kDenseGap)
                        .Width(KelvArtifactCard::kWidth + 8)
                        .Radius(Theme::kPanelRadius)
                        .Border(Theme::kBorder, Theme::kRingWidth)
                        .Clickable(pick)
                        .Named("container")
                        .As(frame);
        Append(*ArtifactsContainer, {card});
        ArtifactButtons.push_back(pick);
        // The frame is captured as a reference that is tested on each click, because the handler
        // may outlive the card.
        pick->Clicked.Add(*this, [this, artifact, frame] {
            if (frame) {
                ToggleArtifact(artifact, *frame);
            }
        });
    }
}

void SuperAscendDialog::ToggleArtifact(const std::shared_ptr<KelvArtifact>& artifact, Object& highlight) {
    // Artifacts are compared by pointer, so two that look alike are still selected separately. The
    // limit is not enforced here; more cards than allowed can be lit until the player confirms.
    const auto found = std::ranges::find(_artifactsToKeep, artifact);
    const bool selecting = found == _artifactsToKeep.end();
    if (selecting) {
        _artifactsToKeep.push_back(artifact);
    } else {
        _artifactsToKeep.erase(found);
    }
    Node(highlight).Border(selecting ? Theme::kPrize : Theme::kBorder, Theme::kRingWidth);
}

void SuperAscendDialog::RefreshArtifactInstruction() {
    const std::string n = std::to_string(ArtifactsToKeep());
    ArtifactInstructionLabel->SetText("You may only keep " + n + " artifacts.  Please select the " + n +
                                      " you wish to keep.  All others will be lost.");
    ArtifactBulletPoint->SetText("- You get to keep " + n + " artifacts of your choosing.  All others are lost.");
}

void SuperAscendDialog::SuperAscendClicked() {
    const int n = ArtifactsToKeep();
    if (!APGainRewardToggle->IsOn() && !ArtifactRewardToggle->IsOn() && !DigSpeedRewardToggle->IsOn() &&
        !StartingAPRewardToggle->IsOn()) {
        AlertVM::DoPopup(Stack(), "You must pick a reward", kPopupFont);
        return;
    }
    // The limit can drop after the cards were picked. With 3 allowed through the artifact reward
    // and 3 selected, changing to "More AP" leaves 3 selected against a limit of 2, and this check
    // refuses them.
    const int selected = static_cast<int>(_artifactsToKeep.size());
    if (selected > n) {
        AlertVM::DoPopup(Stack(),
                         "You can only keep " + std::to_string(n) +
                             " artifacts through a super ascend.  You have selected " + std::to_string(selected),
                         kPopupFont);
        return;
    }
    // Fewer than the limit is accepted, but not none: with a limit of 3, one to three artifacts
    // pass.
    if (selected == 0) {
        AlertVM::DoPopup(Stack(), "Please select up to " + std::to_string(n) + " artifacts you'd like to keep",
                         kPopupFont);
        return;
    }
    // Without the server's clock the super ascend cannot finish, so nothing is given up before it has answered.
    if (!ServerTime()) {
        AlertVM::DoPopup(Stack(), "Super ascending needs the server, which is not available yet.", kPopupFont);
        return;
    }
    ServerTime()(Stack(),
                 WaitDialogVM::During(Stack(), "Super ascending...", "SuperAscend",
                                      Bind([this](const std::optional<ServerException>& error) {
                                          // Throwing here leaves before the list is built, so no
                                          // level is touched after a failed answer.
                                          if (error) {
                                              throw *error;
                                          }
                                          // The slot numbers are copied up front, so deleting
                                          // slots along the way does not disturb the walk. The
                                          // list is shared because each step continues in a later
                                          // callback and all of them must use up the same one.
                                          auto queue = std::make_shared<std::vector<int>>();
                                          for (const auto& entry : KelvLocalStoragePersistence::PresentIndexes()) {
                                              queue->push_back(entry.Index);
                                          }
                                          AbandonNext(std::move(queue));
                                      })));
}

void SuperAscendDialog::AbandonNext(std::shared_ptr<std::vector<int>> queue) {
    if (queue->empty()) {
        return DoAscend(_artifactsToKeep);
    }
    // Taken off the list before loading, so a slot that is kept or fails to load is not tried
    // again. With slots 2 and 5, slot 2 is settled first, then 5, and the next call finds the list
    // empty and ascends.
    const int index = queue->front();
    queue->erase(queue->begin());
    KelvLocalStoragePersistence::Load(
        Stack(), index, Bind([this, index, queue](std::shared_ptr<KelvSession> session) {
            // Passing true makes even an untouched new level ask first. The slot is deleted only
            // after the player confirms. On Cancel nothing calls AbandonNext again, so the ascend
            // does not happen, while levels confirmed earlier stay abandoned.
            const bool shown = KelvCannibalizeDialog::Create(Stack(), "You must abandon this level to ascend",
                                                             std::move(session), true, Bind([this, index, queue] {
                                                                 KelvLocalStoragePersistence::Delete(index);
                                                                 AbandonNext(queue);
                                                             }));
            // The callback has not run in this case, so the walk goes on from here. Continuing
            // after true as well would start a second walk over the same list.
            if (!shown) {
                AbandonNext(queue);  // a level without content or already won keeps its slot
            }
        }),
        Bind([this, queue](const std::string&) { AbandonNext(queue); }));
}

void SuperAscendDialog::DoAscend(std::vector<std::shared_ptr<KelvArtifact>> artifactsToKeep) {
    KelvPlayer& player = KelvPlayerVM::Current();
    // Checked again because the player has changed since Build: every abandoned level was credited
    // in between.
    Assert::Fatal(player.CanSuperAscend(), "Can't super ascend");
    // The counters below go up only after the reset, so the two flags tell it which of these
    // rewards was picked this time.
    player.SuperAscend(artifactsToKeep, ArtifactRewardToggle->IsOn(), StartingAPRewardToggle->IsOn());
    if (APGainRewardToggle->IsOn()) {
        ++player.SAAdditionalAP;
    } else if (ArtifactRewardToggle->IsOn()) {
        ++player.SAAdditionalArtifacts;
    } else if (DigSpeedRewardToggle->IsOn()) {
        ++player.SAFasterDigging;
    } else if (StartingAPRewardToggle->IsOn()) {
        ++player.SAStartingAP;
    } else {
        throw std::logic_error("No reward");
    }
    KelvPlayerVM::Save("SuperAscend", false);
    KelvPersistence::ForceSave(nullptr, std::nullopt, KelvRevisionTracker::AllRevTokens(), "SuperAscend");
    // The stack and the callback are copied before closing, and everything after that uses only
    // the copies.
    const StackRef stack = Stack();
    const std::function<void()> post = _postSuperAscend;
    CloseDialog();
    if (post) {
        post();
    }
    // Comes after the callback, so the flash is added later than anything the callback opens in
    // the same container. At 3 seconds it lasts twice as long as the flash of a plain ascension.
    KelvAscendFlash::Flash(GenericContainerOf(stack), "SUPER ASCEND", kEffectSeconds);
    ClientSideAchievementVM::Award(AchievementEnum::KelvSuperAscended);
}

}  // namespace quorvel
