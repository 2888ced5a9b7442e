#include "client/idle/dialogs/ad_watch/kelv_ad_watch_dialog.hpp"

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/adverts/ad_manager_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr const char* kArea = "KelvAdWatchDialog";
/// As narrow as the other small Idle dialogs, the mortar's among them.
constexpr float kDialogWidth = 420;

struct BoostInfo {
    const char* Text;
    const char* Icon;
    const char* Analytics;
};

BoostInfo InfoOf(KelvAdWatchDialog::Boost boost) {
    switch (boost) {
        case KelvAdWatchDialog::Boost::ArmyCampProduction:
            return {" Army Camp Production", "fort", "KelvAdWatchDialog/ArmyCampProduction"};
        case KelvAdWatchDialog::Boost::OreProduction:
            return {" Ore Production", "landslide", "KelvAdWatchDialog/OreProduction"};
        case KelvAdWatchDialog::Boost::SmelterSpeed:
            return {" Smelter Speed", "local_fire_department", "KelvAdWatchDialog/SmelterSpeed"};
        case KelvAdWatchDialog::Boost::CrafterSpeed:
            return {" Crafter Speed", "construction", "KelvAdWatchDialog/CrafterSpeed"};
    }
    throw std::logic_error("Boost");
}

}  // namespace

KelvAdWatchDialog::KelvAdWatchDialog(StackRef stack, KelvSessionScene& root) : Dialog(std::move(stack)), _root(root) {}

std::optional<double>& KelvAdWatchDialog::EndOf(KelvSessionPlayer& player, Boost boost) {
    switch (boost) {
        case Boost::ArmyCampProduction: return player.ArmyCampProductionUntil;
        case Boost::OreProduction: return player.OreBonusUntil;
        case Boost::SmelterSpeed: return player.SmelterBonusUntil;
        case Boost::CrafterSpeed: return player.CrafterBonusUntil;
    }
    throw std::logic_error("Boost");
}

bool KelvAdWatchDialog::IsOffered(const KelvSessionScene& root) {
    if (root.ReadOnly() || root.IsBattle() || !AdsManager::RewardedInterstitialsSupported() ||
        !AdsManager::RewardedInterstitialIsLoaded()) {
        return false;
    }
    const KelvSessionPlayer& player = *root.SessionPlayer;
    if (player.ArmyCampProductionUntil || player.OreBonusUntil || player.SmelterBonusUntil ||
        player.CrafterBonusUntil) {
        return false;
    }
    return root.Session->LevelID && root.Session->LevelID->GetValue() > 1;
}

void KelvAdWatchDialog::Build() {
    const std::string percent = ZkUtility::FormatFloat(KelvPlayerVM::Current().AdWatchModifier() * 100, 0) + "%";
    auto boostButton = [&](ButtonRef& member, Boost boost) {
        const BoostInfo info = InfoOf(boost);
        return SecondaryButton(member, percent + info.Text).WithIcon(info.Icon).Hug(Placement::Stretch);
    };
    DialogWindow(
        "Watch an ad for a boost", Paragraph("Watch a short ad to boost one kind of production for 4 hours of play."),
        Column(boostButton(ArmyCampProductionBtn, Boost::ArmyCampProduction),
               boostButton(OreProductionBtn, Boost::OreProduction), boostButton(SmelterSpeedBtn, Boost::SmelterSpeed),
               boostButton(CrafterSpeedBtn, Boost::CrafterSpeed))
            .Gap(Theme::kTightGap))
        .MaxWidth(kDialogWidth);
    const std::pair<ButtonRef*, Boost> buttons[] = {{&ArmyCampProductionBtn, Boost::ArmyCampProduction},
                                                    {&OreProductionBtn, Boost::OreProduction},
                                                    {&SmelterSpeedBtn, Boost::SmelterSpeed},
                                                    {&CrafterSpeedBtn, Boost::CrafterSpeed}};
    for (const auto& [button, boost] : buttons) {
        (*button)->Clicked.Add(*this, [this, boost] { BoostClicked(boost); });
    }
}

void KelvAdWatchDialog::BoostClicked(Boost boost) {
    if (!AdsManager::RewardedInterstitialIsLoaded()) {
        AlertVM::DoPopup(Stack(), "Sorry, an ad is not available now. Try again later", 20);
        return;
    }
    Handle<KelvAdWatchDialog> self = *this;
    AdManagerVM::Launch(AdLaunchedFrom::KelvAdWatchDialog, AdTypeEnum::Rewarded, [self, boost](bool success) {
        if (!success) {
            Logging::Log(kArea, "success=false");
            return;
        }
        if (!self) {
            Logging::Log(kArea, "Ignoring since disposed");
            return;
        }
        self->Granted(boost);
    });
}

void KelvAdWatchDialog::Granted(Boost boost) {
    KelvSessionScene& root = _root;
    KelvSessionPlayer& player = *root.SessionPlayer;
    EndOf(player, boost) = root.Session->Age + BoostSeconds;
    AnalyticsVM::Track(InfoOf(boost).Analytics);
    ++player.AdWatchBonuses;
    CloseDialog();
    if (root.Tabs) {
        root.Tabs->OpenArmyCampsTab(true);
    }
    root.MarkDirty("KelvAdWatchDialog");
}

void KelvAdWatchDialog::Install() {
    KelvSessionScene::DialogHooks().AdWatch = [](KelvSessionScene& root) -> Object* {
        return &ShowDialog<KelvAdWatchDialog>(root.GenericContainer(), root.Stack(), root).Owner();
    };
    KelvSessionScene::DialogHooks().AdWatchOffered = IsOffered;
}

}  // namespace quorvel
