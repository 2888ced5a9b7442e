/*
 * Registers gallery samples that draw idle-game panels from hand-set state. IdleFixture replaces
 * the shared current player, keeps a panel session on the driver and offers helpers that hand out
 * artifacts, find owned assets and create a tab. A sample that needs other state sets it on the
 * player, session or assets before it creates the tab or dialog, so that the first drawing already
 * has the values. Deadlines are set relative to the session's age or the player's clock, and the
 * callbacks given to dialogs are empty or constant.
 */
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/dialogs/artifacts/purchase_artifact_dialog.hpp"
#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/session/powers/targets/kelv_power_targets.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/idle_panels/panel_session.hpp"
#include "tools/gallery/sample.hpp"

// The Idle session screen's advancements and army camps tabs, and the artifact and camp dialogs.
namespace quorvel::gallery {
namespace {

using namespace engine;
using test::Driver;
using ID = KelvArtifactID;
using R = KelvArtifactRarity;

/// A client with a lasting player on the sample level, who owns every asset of it and some money.
struct IdleFixture {
    explicit IdleFixture(Driver& ui) : Client(ui.Keep<test::TestClient>(ui)) {
        // The current player is shared state that outlives a sample, so it is thrown away and made
        // anew; otherwise artifacts and points from one sample could show in the next.
        KelvPlayerVM::Reset();
        KelvPlayerVM::Create();
        Root = &ui.Keep<test::PanelSession>(Client.Stack(), test::PanelsLevel());
        Root->Own({2, 3, 4, 5, 6, 7});
        Root->SessionPlayer().Money = 1840;
        Player().PadEquippedArtifacts();
    }

    KelvPlayer& Player() const { return KelvPlayerVM::Current(); }
    // The player and the caller share one object, so a time set on the returned artifact shows up
    // in the player's collection.
    std::shared_ptr<KelvArtifact> Unequipped(ID id, R rarity) const {
        auto art = KelvArtifact::Create(id, rarity);
        Player().UnequippedArtifacts.push_back(art);
        return art;
    }
    std::shared_ptr<KelvArtifact> Equipped(int slot, ID id, R rarity) const {
        auto art = Unequipped(id, rarity);
        Player().EquipArtifact(slot, art);
        return art;
    }
    /// A collection that fills the artifact screens.
    void Collection() const {
        // Times count from the player's own clock. 2.2 hours leaves 2 hours 12 minutes of cooldown
        // on the first slot; the upgrade further down has 20 hours to go.
        Equipped(0, ID::Active_TripleStrike, R::Rare)->CooldownFinishedOpt =
            Player().GetNowUtcST().Add(TimeSpan::FromHours(2.2));
        Equipped(1, ID::MineProduction, R::Epic);
        Equipped(2, ID::Active_GetMoneyCache, R::Common);
        Unequipped(ID::TechDiscount, R::Uncommon)->UpgradeFinishedOpt =
            Player().GetNowUtcST().Add(TimeSpan::FromHours(20));
        Unequipped(ID::OreSellValues, R::Poor);
        Unequipped(ID::Active_RevealTerritories, R::Legendary);
        Unequipped(ID::HospitalSaveAdditional, R::Rare);
        Unequipped(ID::Active_SuperchargeMineByMinutes, R::Rare);
    }
    Object& Container() const { return GenericContainerOf(Client.Stack()); }
    // Puts the view in the stack's container and stretches it to fill that, since no surrounding
    // screen is there to lay it out.
    template <class T, class... Args>
    T& Tab(Args&&... args) const {
        auto& tab = CreateView<T>(&Container(), *Root, std::forward<Args>(args)...);
        tab.Owner().RectTransform().Stretch();
        return tab;
    }
    // The reference cast throws if the asset under this ID is of another type, so an ID that no
    // longer fits the sample level stops the sample instead of drawing the wrong asset.
    template <class Asset>
    Asset& Owned(const std::string& id) const {
        return dynamic_cast<Asset&>(*Root->SessionPlayer().AssetsOwned.at(id));
    }

    test::TestClient& Client;
    // A pointer, since the session is made in the constructor's body, once the player has been
    // created.
    test::PanelSession* Root = nullptr;
};

const Sample kArmyCamps("idle/tab-army-camps", [](Driver& ui) {
    IdleFixture idle(ui);
    KelvSessionPlayer& player = idle.Root->SessionPlayer();
    player.SupercampLevel = 2;
    // The Until values are points on the session's Age, not durations, so this one lies 3900 ahead
    // and the camp's below lies 300 ahead.
    player.ArmyCampProductionUntil = idle.Root->Session().Age + 3900;
    idle.Player().AP[KelvAPType::Statistics].Value = 2;
    idle.Owned<KelvAssetArmyCamp>("Camp B").SuperchargedUntil = idle.Root->Session().Age + 300;
    // 0.625 of the ticks are left, so the upgrade stands at 37.5 percent done.
    idle.Owned<KelvAssetHospital>("Hospital").TicksLeftInUpgrade = KelvAssetHospital::TicksToUpgrade * 0.625;
    auto& tab = idle.Tab<KelvTabBodyArmyCamps>();
    tab.SetNumUpgradesAvailable(2);
    idle.Client.Settle();
});

const Sample kAdvancements("idle/tab-advancements", [](Driver& ui) {
    IdleFixture idle(ui);
    idle.Collection();
    KelvPlayer& player = idle.Player();
    player.AvailableAP = 412.5;
    player.TotalAPEarned = 900;
    player.AP[KelvAPType::AutoConquer].Value = 1;
    player.AutoConquer = true;
    idle.Root->SessionPlayer().StartDig("t8", 0);
    auto& tab = idle.Tab<KelvTabBodyAP>();
    // Connected before Activated, so that a refresh asked for during activation reaches the tab.
    // The capture binds to the view itself, which stays in the client's container after this
    // function returns, and not to the local name.
    idle.Root->OnRefreshArtifacts = [&tab](bool dialogs) { tab.RefreshArtifacts(dialogs); };
    tab.Activated();
    idle.Client.Settle();
});

const Sample kArtifactsDialog("idle/artifacts-dialog", [](Driver& ui) {
    IdleFixture idle(ui);
    idle.Collection();
    idle.Client.Show<KelvArtifactsDialog>(*idle.Root, std::function<void()>{});
});

const Sample kArtifactsDialogFourSlots("idle/artifacts-dialog-four-slots", [](Driver& ui) {
    IdleFixture idle(ui);
    // Collection fills slots 0 to 2, which leaves the fourth one empty in the dialog.
    idle.Player().SetReward("Artifact4", true);
    idle.Collection();
    idle.Client.Show<KelvArtifactsDialog>(*idle.Root, std::function<void()>{});
});

const Sample kArtifactInfo("idle/artifact-info", [](Driver& ui) {
    IdleFixture idle(ui);
    const auto art = idle.Unequipped(ID::Active_TripleStrike, R::Epic);
    idle.Client.Show<KelvArtifactInfoDialog>(art, idle.Root, false, idle.Player());
});

const Sample kArtifactClaim("idle/artifact-claim", [](Driver& ui) {
    IdleFixture idle(ui);
    const auto art = idle.Unequipped(ID::MineProduction, R::Legendary);
    // The same dialog as in the info sample; passing true instead of false is what makes it the
    // claim.
    idle.Client.Show<KelvArtifactInfoDialog>(art, idle.Root, true, idle.Player());
});

const Sample kArtifactUpgrade("idle/artifact-upgrade", [](Driver& ui) {
    IdleFixture idle(ui);
    const auto art = idle.Unequipped(ID::MineProduction, R::Rare);
    // The artifact to upgrade is first in a list that starts empty, so these five land at indexes
    // 1 to 5. The toggles below pick 1 and 3, TechDiscount and Active_GetArmyCache, so reordering
    // them changes the choice. All five share the Rare rarity of the first.
    for (const ID id :
         {ID::TechDiscount, ID::OreSellValues, ID::Active_GetArmyCache, ID::AlloySellValues, ID::Active_MarketRaid}) {
        idle.Unequipped(id, R::Rare);
    }
    auto& dialog = idle.Client.Show<KelvUpgradeArtifactDialog>(*idle.Root, art, std::function<void()>{});
    dialog.Toggle(idle.Player().UnequippedArtifacts[1]);
    dialog.Toggle(idle.Player().UnequippedArtifacts[3]);
    idle.Client.Settle();
});

const Sample kArtifactPurchase("idle/artifact-purchase", [](Driver& ui) {
    IdleFixture idle(ui);
    PurchaseArtifactDialog::Launch(*idle.Root, {});
    idle.Client.Settle();
});

const Sample kSelectTerritory("idle/select-territory", [](Driver& ui) {
    IdleFixture idle(ui);
    // The predicate accepts every territory, so it lets the click on 8 through whatever the
    // message says about borders.
    auto& dialog = idle.Client.Show<SelectTerritoryDialog>(
        "Select Territory",
        "Select a territory that you have three borders to.  You may drag this window out of the way if needed.",
        *idle.Root, [](TerritoryIDType) { return true; });
    dialog.TerritoryClicked(TerritoryIDType(8));
});

const Sample kFieldHospital("idle/field-hospital", [](Driver& ui) {
    IdleFixture idle(ui);
    idle.Client.Show<FieldHospitalDialog>(*idle.Root, [](TerritoryIDType) {});
});

const Sample kDigSite("idle/dig-site", [](Driver& ui) {
    IdleFixture idle(ui);
    // Both pointers are followed directly, so the sample level must keep a reward at t8 that has a
    // dig site.
    const KelvDigSite& site = *idle.Root->Session().Level().GetReward("t8")->DigSite;
    idle.Client.Show<KelvDigSiteDialog>(*idle.Root, site, "t8");
});

const Sample kMercenaryCamp("idle/mercenary-camp", [](Driver& ui) {
    IdleFixture idle(ui);
    // A camp of many armies, all of which the money pays for: the box offers them as the camp's line reads them.
    auto& camp = idle.Owned<KelvAssetMercenaryCamp>("Mercs");
    camp.NumArmiesLeft = 39600;
    // Raised from the fixture's 1840 before the dialog is created.
    idle.Root->SessionPlayer().Money = 250000;
    idle.Client.Show<KelvMercenaryCampDialog>(*idle.Root, camp);
});

const Sample kHospitalUpgrade("idle/hospital-upgrade", [](Driver& ui) {
    IdleFixture idle(ui);
    idle.Client.Show<KelvHospitalUpgradeDialog>(*idle.Root, idle.Owned<KelvAssetHospital>("Hospital"));
});

const Sample kCampUpgrade("idle/camp-upgrade", [](Driver& ui) {
    IdleFixture idle(ui);
    idle.Client.Show<KelvMineOrCampUpgradeDialog>(*idle.Root, &idle.Owned<KelvAssetArmyCamp>("Camp A"), false);
});

const Sample kMineUpgrade("idle/mine-upgrade", [](Driver& ui) {
    IdleFixture idle(ui);
    // Passed as the map's own base pointer, since one dialog serves mines and camps alike; the
    // camp sample goes through Owned and its cast.
    idle.Client.Show<KelvMineOrCampUpgradeDialog>(*idle.Root, idle.Root->SessionPlayer().AssetsOwned.at("Mine").get(),
                                                  false);
});

const Sample kHospitalList("idle/artifact-hospital-list", [](Driver& ui) {
    IdleFixture idle(ui);
    // The callback ignores the choice, as the sample ends with the list on screen.
    KelvUsePower::SelectHospital(*idle.Root, "Which hospital would you like to upgrade at a 12.5% discount?", true,
                                 true, [](KelvAssetHospital&) {});
    idle.Client.Settle();
});

const Sample kMarketList("idle/artifact-market-list", [](Driver& ui) {
    IdleFixture idle(ui);
    KelvUsePower::SelectMarket(*idle.Root, "Which market would you like to raid?", [](KelvAssetMarket&) {});
    idle.Client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
