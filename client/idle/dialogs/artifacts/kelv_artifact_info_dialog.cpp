#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"

#include <fmt/format.h>

#include "client/idle/dialogs/artifacts/kelv_artifact_card.hpp"
#include "client/idle/dialogs/artifacts/swipe_away.hpp"
#include "client/idle/notifications/local_notification_scheduler.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr float kSandHeight = 190;
/// The sand covers the card with a margin on each side, and the card's ring, once found, is bolder than a selection's.
constexpr float kSandMargin = 20;
constexpr float kFoundRingWidth = 3;

std::string Lower(TimeSpan span) {
    return SharedUtility::TurnForFriendlyString(span, false, true, false, false);
}

/// A new card in the container, in place of what it held.
void PutCard(Object& container, StackRef stack, const std::shared_ptr<KelvArtifact>& art, KelvPanelHost* rootOpt,
             KelvPlayer& player) {
    container.DestroyChildren();
    CreateView<KelvArtifactCard>(&container, stack, art, rootOpt, player, false);
}

}  // namespace

// ---- Info ---------------------------------------------------------------------------------------------------------

KelvArtifactInfoDialog::KelvArtifactInfoDialog(StackRef stack, std::shared_ptr<KelvArtifact> art,
                                               KelvPanelHost* rootOpt, bool isClaiming, KelvPlayer& player)
    : Dialog(stack), _art(std::move(art)), _rootOpt(rootOpt), _isClaiming(isClaiming), _player(player) {}

std::string KelvArtifactInfoDialog::DescriptionText(const KelvArtifact& art, const KelvPlayer& player) {
    const KelvArtifactTemplate& kind = art.Template();
    return kind.Description(art.Rarity) + "\n\n" +
           (kind.Active ? "Usable once every " + Lower(KelvArtifactTemplate::ActiveCooldown(player)) : "Passive");
}

void KelvArtifactInfoDialog::Build() {
    DialogWindow(_isClaiming ? "New artifact" : "Artifact",
                 Overlay(Column().As(CardContainer).Align(Alignment::MiddleCenter),
                         Blank("SwipeAwaySand")
                             .As(SwipeAwaySand)
                             .Size(KelvArtifactCard::kWidth + 2 * kSandMargin, kSandHeight)
                             .Hug(Placement::Center))
                     .MinHeight(kSandHeight),
                 Notice("Swipe the sand away to see what you found.").As(SwipeAwayInstructionsContainer),
                 Paragraph(DescriptionLabel),
                 Actions(SecondaryButton(UpgradeBtn, "Upgrade").WithIcon("upgrade"), PrimaryButton(DoneBtn, "Close")))
        .Width(Theme::kDialogWidth);
    Refresh();
    DescriptionLabel->SetText(DescriptionText(*_art, _player));
    UpgradeBtn->Owner().SetActive(!_isClaiming && _rootOpt);
    SwipeAwayInstructionsContainer->SetActive(_isClaiming);
    SwipeAwaySand->SetActive(_isClaiming);
    if (_isClaiming) {
        DoneBtn->SetText("Claim");
        Restyle(*DoneBtn, ButtonKind{Theme::kSuccess, Theme::TextOn(Theme::kSuccess)});
        CloseBtn->Owner().SetActive(false);
        // What the artifact does is part of what the sand hides.
        DescriptionLabel->Owner().SetActive(false);
        _swipe = &SwipeAwaySand->Add<SwipeAway>();
        _failsafeEndAt = TimeZk::UtcNow() + TimeSpan::FromSeconds(kFailsafeSeconds);
        DoneBtn->SetInteractable(false);
    } else {
        // It may be moved aside, though not while its sand is swept: the sweep would drag it instead.
        MakeDraggable();
    }
    DoneBtn->Clicked.Add(*this, [this] { Close(); });
    UpgradeBtn->Clicked.Add(*this, [this] { UpgradeClicked(); });
}

void KelvArtifactInfoDialog::Refresh() {
    if (!Owner().IsActiveInHierarchy() && !CardContainer) {
        return;
    }
    UpgradeBtn->SetInteractable(_art->Rarity != KelvArtifactRarity::Insane && !_art->IsUpgrading());
    PutCard(*CardContainer, Stack(), _art, _rootOpt, _player);
}

void KelvArtifactInfoDialog::Update() {
    if (!_swipe) {
        return;
    }
    _swipe->Tick(Owner().Stage().DeltaTime());
    const float moved = _swipe->PercentOfGrainsMoved();
    SwipeAwayInstructionsContainer->SetActive(moved < 0.1f);
    const DateTime now = TimeZk::UtcNow();
    if (now >= _failsafeEndAt || (_swipeEndAt && now >= *_swipeEndAt)) {
        EndSwipe();
    } else if (moved > 0.5f && !_swipeEndAt) {
        _swipeEndAt = now + TimeSpan::FromSeconds(kAfterHalfSweptSeconds);
    }
}

void KelvArtifactInfoDialog::EndSwipe() {
    SwipeAwayInstructionsContainer->SetActive(false);
    DoneBtn->SetInteractable(true);
    CloseBtn->Owner().SetActive(true);
    SwipeAwaySand->SetActive(false);
    DescriptionLabel->Owner().SetActive(true);
    _swipe = nullptr;
    MakeDraggable();
}

void KelvArtifactInfoDialog::UpgradeClicked() {
    if (_upgradeDialog) {
        _upgradeDialog->CloseDialog();
    }
    KelvPanelHost& root = *_rootOpt;
    _upgradeDialog = ShowDialog<KelvUpgradeArtifactDialog>(root.GenericContainer(), Stack(), root, _art,
                                                           [self = Handle<KelvArtifactInfoDialog>(*this)] {
                                                               if (self) {
                                                                   self->Refresh();
                                                               }
                                                           });
}

void KelvArtifactInfoDialog::Close() {
    if (_swipe) {
        return;
    }
    KelvPlayerVM::CheckArtifactAchievements();
    CloseDialog();
}

// ---- Upgrade ------------------------------------------------------------------------------------------------------

KelvUpgradeArtifactDialog::KelvUpgradeArtifactDialog(StackRef stack, KelvPanelHost& root,
                                                     std::shared_ptr<KelvArtifact> art, std::function<void()> cont)
    : Dialog(stack), _root(root), _art(std::move(art)), _cont(std::move(cont)) {}

std::string KelvUpgradeArtifactDialog::InstructionText(KelvArtifactRarity rarity) {
    const std::string name = RarityName(rarity);
    return "You can upgrade this artifact from " + name + " to " +
           RarityName(static_cast<KelvArtifactRarity>(static_cast<int>(rarity) + 1)) +
           " by sacrificing four unequipped " + name + " artifacts.  The upgrade will take " +
           Lower(KelvArtifact::UpgradeTime(rarity)) +
           ". Artifacts have no effect while upgrading. Select the four you wish to sacrifice.";
}

void KelvUpgradeArtifactDialog::Build() {
    DialogWindow(
        "Upgrade artifact",
        Row(Column().As(CardUpgradingContainer).Hug(), Paragraph(InstructionLabel).Grow())
            .Gap(Theme::kGroupGap)
            .PlaceVertically(Placement::Start),
        Section("Unequipped artifacts of this rarity", Grid(KelvArtifactCard::kWidth + 8, Blank()).As(MainContainer)),
        Actions(CancelButton(), PrimaryButton(UpgradeBtn, "Upgrade")))
        .Width(Theme::kMediumDialogWidth);
    MainContainer->DestroyChildren();
    InstructionLabel->SetText(InstructionText(_art->Rarity));
    PutCard(*CardUpgradingContainer, Stack(), _art, &_root, _root.Player());
    for (const auto& candidate : _root.Player().UnequippedArtifacts) {
        if (candidate == _art || candidate->Rarity != _art->Rarity) {
            continue;
        }
        ObjectRef highlight;
        Node group = Overlay(Blank("Highlight")
                                 .Border(Theme::kPrize, kFoundRingWidth)
                                 .Radius(Theme::kPanelRadius)
                                 .As(highlight)
                                 .Hidden())
                         .Padding(Theme::kDenseGap)
                         .Clickable()
                         .Named("Candidate")
                         .OnClick([this, candidate] { Toggle(candidate); });
        CreateView<KelvArtifactCard>(&group.Get(), Stack(), candidate, &_root, _root.Player(), false);
        highlight->SetAsLastSibling();
        group.AddTo(*MainContainer);
        _highlights.emplace_back(candidate, highlight);
    }
    UpgradeBtn->Clicked.Add(*this, [this] { UpgradeClicked(); });
}

void KelvUpgradeArtifactDialog::Toggle(const std::shared_ptr<KelvArtifact>& candidate) {
    const auto at = std::ranges::find(_chosen, candidate);
    const bool chosen = at == _chosen.end();
    if (chosen) {
        _chosen.push_back(candidate);
    } else {
        _chosen.erase(at);
    }
    for (auto& [art, highlight] : _highlights) {
        if (art == candidate) {
            highlight->SetActive(chosen);
        }
    }
}

void KelvUpgradeArtifactDialog::UpgradeClicked() {
    if (_chosen.size() != KelvArtifact::NumPowersToSacrificeToUpgradeLevel) {
        AlertVM::DoPopup(Stack(), fmt::format("Please select exactly 4 artifacts to sacrifice.  You have selected {}",
                                              _chosen.size()));
        return;
    }
    _root.Player().UpgradeArtifact(_art, _chosen);
    KelvPlayerVM::Save("UpgradeArtifact", false);
    LocalNotificationScheduler::Refresh();
    Audio::Play("Audio_KelvUpgradeArtifact");
    _root.RefreshArtifacts(true);
    if (_cont) {
        _cont();
    }
    CloseDialog();
}

}  // namespace quorvel
