#include "client/idle/dialogs/artifacts/kelv_artifact_card.hpp"

#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr float kPictureSize = 56;

/// The one info dialog that the cards' description buttons open.
struct OpenInfoDialog {
    Handle<KelvArtifactInfoDialog> Dialog;
};

std::string TimeUntil(const KelvPlayer& player, const ServerTime& at) {
    const TimeSpan left = at.Date() - player.GetNowUtcST().Date();
    return SharedUtility::BootTimeShortFriendlyString(left < TimeSpan() ? TimeSpan() : left, false, true);
}

}  // namespace

KelvArtifactCard::KelvArtifactCard(StackRef stack, std::shared_ptr<KelvArtifact> art, KelvPanelHost* rootOpt,
                                   KelvPlayer& player, bool hasDescriptionBtn)
    : _stack(stack), _art(std::move(art)), _rootOpt(rootOpt), _player(player), _hasDescriptionBtn(hasDescriptionBtn) {
    Assert::Fatal(_art->ID != KelvArtifactID::Uneqipped, "Unequipped");
    Assert::Fatal(_art->ID != KelvArtifactID::Destroyed, "Destroyed");
}

std::string KelvArtifactCard::GetImage(KelvArtifactID id) {
    return IdlePictures::Artifact(id);
}

void KelvArtifactCard::Build() {
    Content(CardPanel(
                Overlay(Picture(Image, Assets::GetSprite(GetImage(_art->ID))).Size(kPictureSize).Hug(Placement::Center),
                        IconButton(DescriptionBtn, "info")
                            .Small()
                            .Named("DescriptionBtn")
                            .Pinned({1, 1})
                            .Hidden(!_hasDescriptionBtn || !_rootOpt)),
                Line(Name, _art->Template().Name).Centered().MaxLines(2), Caption(Rarity).Centered().Bold(),
                Caption(UpgradingLabel).Centered().Tint(Theme::kWarning),
                Caption(CoolingDownLabel).Centered().Tint(Theme::kAccent))
                .Gap(Theme::kTightGap)
                .Padding(Theme::kItemGap)
                .Width(kWidth)
                .MinHeight(kHeight));
    Node(*Name).MaxLines(2);
    if (_hasDescriptionBtn && _rootOpt) {
        DescriptionBtn->Clicked.Add(*this, [this] { DescriptionBtnClicked(); });
    }
    RarityChanged();
    Refresh();
}

void KelvArtifactCard::RarityChanged() {
    Rarity->SetText(RarityName(_art->Rarity));
    Node(*Rarity).Tint(KelvPanelText::ArtifactTextColor(_art->Rarity));
    _refreshedForRarity = _art->Rarity;
}

void KelvArtifactCard::Refresh() {
    if (_refreshedForRarity != _art->Rarity) {
        RarityChanged();
    }
    UpgradingLabel->Owner().SetActive(_art->IsUpgrading());
    if (_art->IsUpgrading()) {
        UpgradingLabel->SetText("Upgrade in progress: " + TimeUntil(_player, *_art->UpgradeFinishedOpt));
    }
    CoolingDownLabel->Owner().SetActive(_art->IsCoolingDown());
    if (_art->IsCoolingDown()) {
        CoolingDownLabel->SetText("Available in " + TimeUntil(_player, *_art->CooldownFinishedOpt));
    }
}

void KelvArtifactCard::DescriptionBtnClicked() {
    Handle<KelvArtifactInfoDialog>& open = RunState<OpenInfoDialog>().Dialog;
    if (open) {
        open->CloseDialog();
    }
    KelvPanelHost& root = *_rootOpt;
    open = ShowDialog<KelvArtifactInfoDialog>(root.GenericContainer(), _stack, _art, _rootOpt, false, root.Player());
}

}  // namespace quorvel
