/*
 * Runs the artifact part of the advancements tab: the dig, the equipped slots and the use of each
 * active artifact. A press on Activate looks the artifact up in kActivations and calls its
 * function, which either acts at once or opens a chooser whose callback may come much later. Each
 * of these paths changes the session through ArtifactUse::Act, which checks the slot again, asks
 * the host for the action and then has the slot save and redraw itself. Digs and cooldowns change
 * the player's own data instead, and are saved through KelvPlayerVM. A slot holds no artifact
 * until its first Tick, so that must come before any use of it.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "client/idle/dialogs/artifacts/kelv_artifact_card.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/dialogs/artifacts/purchase_artifact_dialog.hpp"
#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/notifications/local_notification_scheduler.hpp"
#include "client/idle/session/powers/targets/kelv_power_targets.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/panel_kit/kelv_owned_assets.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/platform/services/audio.hpp"
#include "client/screens/account/coins/purchase_dialog.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/coins/client_side_purchase.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;
namespace Text = KelvPanelText;
namespace Large = LargeNumberFormatter;

// Each id goes both to the price calculation and to the purchase that charges it, so the two calls
// have to keep using the same constant.
constexpr auto kCooldownID = "KelvArtifactCooldown";
constexpr auto kDigID = "KelvDigCooldown";

std::string Commas(int value) {
    return SharedUtility::ToCommaString(value);
}

// Measured on the player's own clock and never negative: a time 90 minutes ahead gives 1.5, one
// that passed ten minutes ago gives 0.
double HoursUntil(const KelvPlayer& player, const ServerTime& at) {
    return std::max(0.0, (at.Date() - player.GetNowUtcST().Date()).TotalHours());
}

// The remaining time is cut off at zero, so a dig past its finish time is never priced from
// negative hours.
int DigCost(const KelvPlayerActiveDigSite& dig) {
    return ClientSidePurchase::CostOfClientSidePurchase(kDigID, false, std::max(0.0, dig.Remaining().TotalHours()));
}

// Identifies what RefreshDig last drew. The finish time is part of it, so a second dig at the same
// place and level still counts as new, and so does a dig whose finish time was moved by a
// purchase.
std::string DigKey(const KelvPlayerActiveDigSite& dig) {
    return dig.LocationAndLevel + "@" + dig.DigCompleteAt.Serialize();
}

const std::string kHelp =
    "You may have up to three artifacts equipped at any point in time.  Those three are only ones that have any "
    "effect.  Click View All to see all of your artifacts and change which you have equipped by dragging them to one "
    "of the three slots at the top.\n\nArtifacts will either be \"Passive\" which means they're always working when "
    "equipped, otherwise you must equip them and then press the \"Activate\" button on the advancements tab to use "
    "them.\n\nNote that the times displayed when digging, upgrading, or cooling down artifacts happen in "
    "real-world-time and are not subject to your max idle time.";

// ---- How each active artifact is used ------------------------------------------------------------------------------

/// What the use of an active artifact has to hand. A target is chosen in a dialog or list that outlives this call, and
/// by then the slot may be gone or the artifact busy (cooling down, upgrading): the choice is then dropped.
struct ArtifactUse {
    // A plain reference, copied into every callback made from this struct, so the host has to
    // outlive any chooser that is still open.
    KelvPanelHost& Root;
    // Shared ownership keeps the artifact alive while a chooser is open, even if the slot has
    // gone.
    std::shared_ptr<KelvArtifact> Art;
    // Turns false once the slot's view is gone, so it has to be tested before each use.
    Handle<KelvTabBodyAPArtifact> Slot;
    StackRef Stack;
    // The unit depends on the artifact. Discounts and shares are fractions, so 0.25 means 25%,
    // while the supercharging artifacts hold a number of minutes.
    double Value = 0;

    KelvSessionPlayer& Player() const { return Root.SessionPlayer(); }
    // The order matters: Busy is a call on the slot and may only be made once the handle is known
    // to be live.
    bool Dropped() const { return !Slot || Slot->Busy(); }
    std::string Percent() const { return ZkUtility::FormatFloat(Value * 100, 2); }

    /// Changes the session as one action, then lets the slot follow up, then runs `more`. Returns whether the choice
    /// is done with: the action ran or was dropped, rather than refused (a battle allows one action at a time).
    bool Act(const std::string& actionID, std::function<void(const ArtifactUse&)> act,
             std::function<void(const ArtifactUse&)> more = {}) const {
        // True tells a chooser that the choice is finished, so PickTerritory's dialog does not
        // stay open for an artifact that can no longer be used.
        if (Dropped()) {
            return true;
        }
        // The action holds its own copy of this struct, so nothing in it points back to the
        // caller's. Within it the order is fixed: the session changes first, PostUse then saves
        // and redraws that new state, and `more` comes last. The slot is tested again because
        // `act` has run since the check above.
        return Root.TakeAction(actionID, [use = *this, act = std::move(act), more = std::move(more)] {
            act(use);
            if (use.Slot) {
                use.Slot->PostUse();
            }
            if (more) {
                more(use);
            }
        });
    }

    /// Listed for a discounted upgrade: what has an upgrade that the player can pay at the discount.
    bool Affordable(const KelvAsset& asset) const {
        // An asset with no upgrade has no cost and is left out. Otherwise the discounted price
        // decides: with a cost of 1000 and a Value of 0.25 the player needs 750, and exactly 750
        // is enough.
        const std::optional<double> cost = asset.CostToUpgrade(Player());
        return cost && Player().Money >= *cost * (1 - Value);
    }
};

/// A territory chosen on the map, seen and not owned, that `fits` the artifact too; the dialog stays open on a refusal.
void PickTerritory(const ArtifactUse& use, const std::string& text, const std::string& actionID,
                   std::function<bool(const ArtifactUse&, TerritoryIDType)> fits,
                   std::function<void(const ArtifactUse&, TerritoryIDType)> act) {
    // The callback's result decides what happens to the dialog: true means the choice is finished,
    // false leaves it open for another territory. `fits` may be empty, which skips that test; when
    // given, it has to tell the player itself why it refuses, since only its false comes back
    // here.
    ShowSoleDialog<SelectTerritoryDialog>(
        use.Root.GenericContainer(), use.Stack, "Select Territory", text, use.Root,
        [use, actionID, fits = std::move(fits), act = std::move(act)](TerritoryIDType terr) {
            // Tested before the territory is judged, so a choice made too late ends quietly
            // instead of raising a popup about fog or ownership.
            if (use.Dropped()) {
                return true;
            }
            if (use.Player().IsFogged(terr)) {
                return AlertVM::DoPopup(use.Stack, "Please select a territory that isn't fogged");
            }
            if (use.Player().Owns(terr)) {
                return AlertVM::DoPopup(use.Stack, "Please select a territory that you don't already own");
            }
            if (fits && !fits(use, terr)) {
                return false;
            }
            // A refused action leaves the dialog for another try.
            return use.Act(actionID, [act, terr](const ArtifactUse& u) { act(u, terr); });
        });
}

// Needs no target, so the action is requested as soon as Activate is pressed.
void WarpTime(const ArtifactUse& use) {
    use.Act("TimeWarpArtifact", [](const ArtifactUse& u) {
        u.Art->ActivateOnSession(u.Player(), u.Root.IsBattle());
        u.Root.PlayTimeWarp();
        KelvPlayerVM::Save("ArtTimeWarp", false);
    });
}

// Serves the money, resource and army caches alike. The artifact itself settles what is inside,
// and what it hands back is passed on to the balloon.
void OpenCache(const ArtifactUse& use) {
    use.Act("CacheArtifact", [](const ArtifactUse& u) { u.Root.PopCacheBalloon(u.Art->ActivateCache(u.Player())); });
}

// The map is redrawn in the follow-up step, once the newly seen territories are part of the
// session and the slot has been saved.
void RevealTerritories(const ArtifactUse& use) {
    use.Act(
        "RevealTerrsArtifact", [](const ArtifactUse& u) { u.Art->ActivateOnSession(u.Player(), u.Root.IsBattle()); },
        [](const ArtifactUse& u) { u.Root.UpdateAllTerritories(); });
}

void PlaceFieldHospital(const ArtifactUse& use) {
    ShowSoleDialog<FieldHospitalDialog>(use.Root.GenericContainer(), use.Stack, use.Root, [use](TerritoryIDType terr) {
        use.Act("FieldHospital", [terr](const ArtifactUse& u) {
            // Read before the activation, which sets the hospital's new place. Afterwards the old
            // territory could no longer be found, and it needs redrawing as well as the new one.
            const auto former = u.Player().FieldHospitalOpt;
            u.Art->ActivateOnTerritory(u.Player(), terr);
            u.Root.UpdateTerritory(terr);
            if (former) {
                u.Root.UpdateTerritory(former->TerrID);
            }
        });
    });
}

// Offers one button per owned mercenary camp, labelled with the armies left and the current price
// of each. The labels are written once, when the list opens, and do not follow later changes.
void InspireMercenaries(const ArtifactUse& use) {
    KelvSessionPlayer& player = use.Player();
    std::vector<Node> options;
    for (const auto& camp : OwnedAssets<KelvAssetMercenaryCamp>(player)) {
        options.push_back(PromptFromList::CreateButton(
            Text::Armies(Large::FormatNumber(camp->NumArmiesLeft, true, 2, 0, false)) + " available for " +
                Text::Money(Large::FormatNumber(camp->ActualCostPerArmy(player), false, 2, 0, false)) + " each",
            std::nullopt,
            [use, camp] {
                // Checked on the click and not while the list is built, so a camp that is empty,
                // or was emptied while the list was open, answers with a popup and the artifact is
                // not spent.
                if (camp->NumArmiesLeft <= 0) {
                    AlertVM::DoPopup(use.Stack, "This camp has no armies.");
                    return;
                }
                use.Act("MercenaryArtifact", [camp](const ArtifactUse& u) {
                    u.Root.PopMercenaryBalloon(u.Art->ActivateInspireMercenaries(u.Player(), *camp));
                });
            },
            Theme::kSuccess));
    }
    PromptFromList::Create(use.Root.GenericContainer(), use.Stack, true)
        .Init("Which mercenary camp would you like to take " + use.Percent() + "% from?", options);
}

void RaidMarket(const ArtifactUse& use) {
    KelvUsePower::SelectMarket(use.Root, "Which market would you like to raid?", [use](KelvAssetMarket& market) {
        // The market is held by reference, so it has to stay in the session until the action has
        // run. The same goes for the camps, mines and hospitals chosen further down.
        use.Act("MarketArtifact", [&market](const ArtifactUse& u) {
            u.Root.PopMarketRaidBalloon(u.Art->ActivateMarketRaid(u.Player(), market));
        });
    });
}

// Passes no extra test, so any territory that is seen and not owned will do. It is redrawn
// straight after the change because its cost is now lower.
void ReduceTerritoryCost(const ArtifactUse& use) {
    PickTerritory(use,
                  "Select a territory that you'd like to reduce territory cost by " + use.Percent() +
                      "%.  You may drag this window out of the way if needed.",
                  "DamageTerrArtifact", {}, [](const ArtifactUse& u, TerritoryIDType terr) {
                      u.Art->ActivateOnTerritory(u.Player(), terr);
                      u.Root.UpdateTerritory(terr);
                  });
}

/// A strike from three or four owned borders that takes the territory at a discount of the armies it needs.
void Strike(const ArtifactUse& use, bool triple) {
    const int borders = triple ? 3 : 4;
    PickTerritory(
        use,
        fmt::format("Select a territory that you have {} borders to.  You may drag this window out of the way if "
                    "needed.",
                    triple ? "three" : "four"),
        triple ? "TripleStrike" : "QuadStrike",
        [borders, triple](const ArtifactUse& u, TerritoryIDType terr) {
            // The borders are counted when the territory is picked, so land won or lost while the
            // dialog was open is taken into account.
            if (u.Player().OwnedNeighbours(terr) < borders) {
                return AlertVM::DoPopup(
                    u.Stack,
                    fmt::format("You must have at least {} borders to the territory to use this artifact", borders));
            }
            // The discount comes off the territory's actual cost: at 1000 armies and a Value of
            // 0.25 the strike needs 750, so 749 are refused and 750 pass. This runs before the
            // action is requested, so a refusal leaves the artifact unused.
            const double need = u.Root.Session().ActualTerritoryCost(terr) * (1 - u.Value);
            if (u.Player().Armies < need) {
                return AlertVM::DoPopup(u.Stack, "You don't have the " + Large::FormatNumber(need, false, 2, 2, false) +
                                                     (triple ? " armies needed to triple-strike this"
                                                             : " armies needed to quad-strike this"));
            }
            return true;
        },
        [](const ArtifactUse& u, TerritoryIDType terr) { u.Art->ActivateOnTerritory(u.Player(), terr); });
}

/// What a boost of an army camp and of a mine differ in: the asset's name, its chooser, the actions' ids and what the
/// artifact does to it.
template <class Asset>
struct BoostedAsset {
    const char* Noun;
    const char* SuperchargeAction;
    const char* UpgradeAction;
    // Takes the host, the header, two switches, the callback for the chosen asset and a filter for
    // what is listed. Both choosers must share this signature for one Boost to serve them.
    void (*Select)(KelvPanelHost&, const std::string&, bool, bool, std::function<void(Asset&)>,
                   std::function<bool(const Asset&)>);
    // Used for supercharging and upgrading alike; the artifact knows which of the two it does.
    void (KelvArtifact::*Activate)(KelvSessionPlayer&, Asset&);
    void (KelvPanelHost::*Highlight)(Asset&);
};

const BoostedAsset<KelvAssetArmyCamp> kBoostedCamp{"army camp",
                                                   "ArmyCampArtifact",
                                                   "ArmyCampUpgArt",
                                                   KelvUsePower::SelectArmyCamp,
                                                   &KelvArtifact::ActivateOnArmyCamp,
                                                   &KelvPanelHost::HighlightArmyCamp};
const BoostedAsset<KelvAssetMine> kBoostedMine{"mine",
                                               "MineArtifact",
                                               "UpgradeMineArtifact",
                                               KelvUsePower::SelectMine,
                                               &KelvArtifact::ActivateOnMine,
                                               &KelvPanelHost::HighlightMine};

/// An army camp or a mine supercharged for some minutes, or upgraded at a discount, which lists only what the player
/// can pay.
template <class Asset>
void Boost(const ArtifactUse& use, bool supercharge, const BoostedAsset<Asset>& kind) {
    // Made a std::string because the headers below join it to literals with +, which two plain
    // character pointers do not support.
    const std::string noun = kind.Noun;
    const std::string header =
        supercharge ? "Which " + noun + " would you like to supercharge for " + ZkUtility::FormatFloat(use.Value, 2) +
                          " minutes?"
                    : "Which " + noun + " would you like to upgrade at a " + use.Percent() + "% discount?";
    // Stays empty for supercharging, where Value is in minutes and Affordable would make no sense:
    // 30 minutes would turn its factor 1 - Value into -29, and every asset with an upgrade would
    // pass.
    std::function<bool(const Asset&)> listed;
    if (!supercharge) {
        listed = [use](const Asset& asset) { return use.Affordable(asset); };
    }
    // `kind` is captured by reference, which holds only because both descriptions are constants at
    // namespace scope that outlive any chooser. A temporary passed here would be gone before the
    // player picks.
    kind.Select(
        use.Root, header, !supercharge, true,
        [use, supercharge, &kind](Asset& asset) {
            // The highlight goes in the follow-up step so that it shows the asset after its
            // change. The artifact is dereferenced before the member pointer is applied because
            // shared_ptr has no ->* operator.
            use.Act(
                supercharge ? kind.SuperchargeAction : kind.UpgradeAction,
                [&asset, &kind](const ArtifactUse& u) { ((*u.Art).*kind.Activate)(u.Player(), asset); },
                [&asset, &kind](const ArtifactUse& u) { (u.Root.*kind.Highlight)(asset); });
        },
        std::move(listed));
}

// Works like the discounted upgrades in Boost, but its filter also leaves out hospitals that are
// already upgrading.
void UpgradeHospital(const ArtifactUse& use) {
    KelvUsePower::SelectHospital(
        use.Root, "Which hospital would you like to upgrade at a " + use.Percent() + "% discount?", true, true,
        [use](KelvAssetHospital& hospital) {
            use.Act(
                "UpgradeHospitalArtifact",
                [&hospital](const ArtifactUse& u) { u.Art->ActivateOnHospital(u.Player(), hospital); },
                [&hospital](const ArtifactUse& u) { u.Root.HighlightHospital(hospital); });
        },
        [use](const KelvAssetHospital& hospital) { return !hospital.UpgradeInProgress() && use.Affordable(hospital); });
}

/// Every active artifact, a row each: how its slot's Activate uses it.
struct Activation {
    KelvArtifactID ID;
    // A plain function pointer, so a row's lambda may not capture anything; the rows that need a
    // setting, such as triple or quadruple, write it out in the call.
    void (*Use)(const ArtifactUse&);
};

using ID = KelvArtifactID;
// ActivateArtifact throws for an id that has no row here, so a new active artifact needs its row
// before a player can press Activate on it.
constexpr Activation kActivations[] = {
    {ID::Active_AdvanceTimeByMinutes, WarpTime},
    {ID::Active_FieldHospital, PlaceFieldHospital},
    {ID::Active_GetMoneyCache, OpenCache},
    {ID::Active_GetResourceCache, OpenCache},
    {ID::Active_GetArmyCache, OpenCache},
    {ID::Active_InspireMercenaries, InspireMercenaries},
    {ID::Active_MarketRaid, RaidMarket},
    {ID::Active_ReduceArmiesNeededToConquerTerritory, ReduceTerritoryCost},
    {ID::Active_RevealTerritories, RevealTerritories},
    {ID::Active_TripleStrike, [](const ArtifactUse& use) { Strike(use, true); }},
    {ID::Active_QuadrupleStrike, [](const ArtifactUse& use) { Strike(use, false); }},
    {ID::Active_SuperchargeArmyCampByMinutes, [](const ArtifactUse& use) { Boost(use, true, kBoostedCamp); }},
    {ID::Active_UpgradeArmyCampForDiscount, [](const ArtifactUse& use) { Boost(use, false, kBoostedCamp); }},
    {ID::Active_SuperchargeMineByMinutes, [](const ArtifactUse& use) { Boost(use, true, kBoostedMine); }},
    {ID::Active_UpgradeMineForDiscount, [](const ArtifactUse& use) { Boost(use, false, kBoostedMine); }},
    {ID::Active_UpgradeHospitalForDiscount, UpgradeHospital},
};

}  // namespace

// ---- The artifact area of the tab ---------------------------------------------------------------------------------

void KelvTabBodyAP::InitArtifacts() {
    // Matches the assertion in ViewAllArtifactsClicked: the button is dead in exactly the states
    // in which that method would fail.
    ViewAllArtifactsBtn->SetInteractable(!_root.ReadOnly() && !_root.IsBattle());
    ViewAllArtifactsBtn->Clicked.Add(*this, [this] { ViewAllArtifactsClicked(); });
    ArtifactsHelpBtn->Clicked.Add(*this, [this] { AlertVM::DoPopup(_root.Stack(), kHelp, 14); });
    // The slots are created before RefreshArtifacts, which runs the tab's Tick and should find
    // them in place.
    RefreshArtifactControls();
    RefreshArtifacts(false);
}

KelvArtifactsDialog* KelvTabBodyAP::ArtifactsDialog() const {
    return _artifactsDialog.Get();
}

// Replaces every slot with a fresh one. The handles are cleared along with the views so that none
// is left pointing at a destroyed slot. The new slots hold no artifact and stay blank until their
// first Tick.
void KelvTabBodyAP::RefreshArtifactControls() {
    ArtifactsContainer->DestroyChildren();
    _artifactCtrls.clear();
    KelvPlayer& player = _root.Player();
    // Fills the equipped list with placeholders up front; code such as RefreshArtifacts reads
    // every entry without testing it for null.
    player.PadEquippedArtifacts();
    for (int i = 0; i < player.MaxArtifacts(); ++i) {
        _artifactCtrls.push_back(CreateView<KelvTabBodyAPArtifact>(ArtifactsContainer.Get(), _root));
    }
}

void KelvTabBodyAP::RefreshArtifacts(bool alsoRefreshChildDialogs) {
    const KelvPlayer& player = _root.Player();
    // A dig counts too: a player's first dig must be seen and claimed before any artifact is owned.
    const bool any =
        !player.UnequippedArtifacts.empty() || player.ActiveDigSiteOpt ||
        std::ranges::any_of(player.EquippedArtifacts, [](const auto& art) { return !art->IsPlaceholder(); });
    // Placeholders do not count as artifacts, so a player with three empty slots, nothing
    // unequipped and no dig does not see the area at all.
    ArtifactsContainerContainer->SetActive(any);
    Tick();
    // The callback given to the artifacts dialog passes false, so a change reported by that dialog
    // does not make it reload itself.
    if (alsoRefreshChildDialogs && _artifactsDialog) {
        _artifactsDialog->LoadAll();
    }
}

// Draws one of three states: complete, which can be claimed; still running, which can be paid to
// finish; and out of time but not yet complete, which offers neither button.
void KelvTabBodyAP::RefreshDig() {
    const KelvPlayer& player = _root.Player();
    DigContainer->SetActive(player.ActiveDigSiteOpt.has_value());
    if (!player.ActiveDigSiteOpt) {
        return;
    }
    const KelvPlayerActiveDigSite& dig = *player.ActiveDigSiteOpt;
    const bool complete = dig.IsComplete();
    // Only the server's clock ends a dig: one whose time has come on the device's waits to hear it, with nothing
    // left to pay for.
    const bool waitingForServer = !complete && dig.Remaining() <= TimeSpan::Zero;
    DigHeaderLabel->SetText(complete ? "Dig Complete!" : "Digging in Progress");
    if (complete) {
        DigStatusLabel->SetText("100%");
    } else if (waitingForServer) {
        DigStatusLabel->SetText("Waiting for the server's time");
    } else {
        // The fraction is scaled to a percentage, so 0.375 is shown as 37.5.
        DigStatusLabel->SetText("Complete in " + SharedUtility::TurnForFriendlyString(dig.Remaining(), false, true) +
                                ". " + ZkUtility::FormatFloat(dig.PercentComplete() * 100, 2) + "%");
    }
    const bool canAct = !_root.ReadOnly() && !_root.IsBattle();
    DigClaimBtn->Owner().SetActive(complete && canAct);
    PurchaseDigFinishBtn->Owner().SetActive(!complete && !waitingForServer && canAct);
    if (!complete && !waitingForServer && canAct) {
        PurchaseDigFinishBtnLabel->SetText("Finish now: " + Commas(DigCost(dig)));
    }
    // The odds are rebuilt only when the key changes, as this method can run many times during one
    // dig. Before the first dig the stored key is empty, which differs from any key, so the first
    // pass always builds them.
    if (_lastRefreshedWithThisDig != DigKey(dig)) {
        DigLocationLabel->SetText("Digging in " + dig.LocationAndLevel);
        DigProbabilities->DestroyChildren();
        KelvDigSiteDialog::CreateProbabilities(dig.Probabilities, *DigProbabilities);
        _lastRefreshedWithThisDig = DigKey(dig);
    }
}

void KelvTabBodyAP::ClaimDigClicked() {
    Assert::Fatal(_root.PersistInIndex().has_value(), "Claiming on non-persisted session");
    Assert::Fatal(!_root.ReadOnly() && !_root.IsBattle(), "ReadOnly");
    // Without a sign-in the claim happens at once. With one it waits for the host's revision
    // check, and by the time that answers the tab may be gone, hence the handle.
    if (!SignIn::IsSignedIn()) {
        ClaimStep();
        return;
    }
    Assert::Fatal(_root.PersistInIndex().has_value(), "Not persisted session");
    _root.CheckRevision("ClaimDig", [self = Handle<KelvTabBodyAP>(*this)] {
        if (self) {
            self->ClaimStep();
        }
    });
}

void KelvTabBodyAP::ClaimStep() {
    // Closed before the claim, as its contents would be out of date once the player has a new
    // artifact.
    if (_artifactsDialog) {
        _artifactsDialog->CloseDialog();
    }
    KelvPlayer& player = _root.Player();
    // Tested here and not only on the click, because the revision check can take time and the dig
    // may have been claimed meanwhile. A second claim then does nothing.
    if (!player.ActiveDigSiteOpt) {
        return;
    }
    // Has to come before the saves and refreshes below, which are meant to record and show the
    // player with the artifact and without the dig.
    const std::shared_ptr<KelvArtifact> art = player.ClaimDig();
    KelvPlayerVM::Save("ClaimDig", false);
    LocalNotificationScheduler::Refresh();
    _root.SaveSessionLocallyIfDirty("ClaimDig");
    _root.ForceSave("ClaimDig");
    RefreshDig();
    RefreshArtifacts(false);
    Audio::Play("Audio_KelvAcquireArtifact");
    ShowDialog<KelvArtifactInfoDialog>(_root.GenericContainer(), _root.Stack(), art, &_root, true, player);
}

void KelvTabBodyAP::PurchaseDigClicked() {
    const KelvPlayer& player = _root.Player();
    if (!player.ActiveDigSiteOpt) {
        return;
    }
    // Worked out once, so the amount charged is the amount in the question, even if the dig moves
    // closer to its end while the prompt is open.
    const int cost = DigCost(*player.ActiveDigSiteOpt);
    const StackRef stack = _root.Stack();
    AlertVM::DoPrompt(stack, "Finish the dig immediately for " + Commas(cost) + " coins?", {"Yes", "Cancel"},
                      [this, stack, cost, self = Handle<KelvTabBodyAP>(*this)](int button) {
                          if (button != 0) {
                              return;
                          }
                          // The tab may close during the purchase, so `self` is tested before
                          // anything is reached through `this`. The player and the dig are then
                          // looked up afresh instead of being kept from before the prompt.
                          PurchaseDialog::BuyClientSide(stack, cost, kDigID, [this, self] {
                              if (!self) {
                                  return;
                              }
                              KelvPlayer& buyer = _root.Player();
                              if (buyer.ActiveDigSiteOpt) {
                                  // Buying only moves the finish time to the present; the artifact
                                  // is still handed out by a claim.
                                  buyer.ActiveDigSiteOpt->DigCompleteAt = buyer.GetNowUtcST();
                                  KelvPlayerVM::Save("KelvDigCooldownSpent", false);
                              }
                          });
                      });
}

void KelvTabBodyAP::ViewAllArtifactsClicked() {
    Assert::Fatal(!_root.ReadOnly() && !_root.IsBattle(), "ReadOnly");
    // Keeps a single artifacts dialog at a time: the old one is closed while its handle is still
    // known, since the assignment below overwrites it.
    if (_artifactsDialog) {
        _artifactsDialog->CloseDialog();
    }
    _artifactsDialog = ShowDialog<KelvArtifactsDialog>(_root.GenericContainer(), _root.Stack(), _root,
                                                       [self = Handle<KelvTabBodyAP>(*this)] {
                                                           if (self) {
                                                               self->RefreshArtifacts(false);
                                                           }
                                                       });
}

// ---- A slot -------------------------------------------------------------------------------------------------------

KelvTabBodyAPArtifact::KelvTabBodyAPArtifact(KelvPanelHost& root) : _root(root) {}

void KelvTabBodyAPArtifact::Build() {
    Content(Column(Column().As(CardContainer).MinHeight(KelvArtifactCard::kHeight).Align(Alignment::UpperCenter),
                   PrimaryButton(ActivateBtn, "Activate").Small().WithIcon("toll").Named("ActivateBtn"))
                .Gap(Theme::kTightGap)
                .MinHeight(KelvArtifactCard::kHeight + Theme::kCompactControlHeight + 3 * Theme::kTightGap + 12)
                .Align(Alignment::UpperCenter)
                .Padding(Theme::kTightGap)
                .Background(Theme::kSunken)
                .Radius(Theme::kPanelRadius)
                .Width(KelvArtifactCard::kWidth + 2 * Theme::kTightGap));
    // Finds the icon that WithIcon put inside the button, so it can only run after Content has
    // built the views.
    CoinsImageOnActivateBtn = ActivateBtn->Owner().RequireInChildren<Icon>().Owner();
    CoinsImageOnActivateBtn->SetActive(false);
    ActivateBtn->Clicked.Add(*this, [this] { ActivateClicked(); });
    // Hidden until Tick has an artifact that can be activated, which also keeps a click from
    // arriving while the slot has none.
    ActivateBtn->Owner().SetActive(false);
}

// The cooldown's end is read without a test, so this may only be called for an artifact that is
// cooling down; both callers check that first. With 90 minutes left, 1.5 hours are priced.
int KelvTabBodyAPArtifact::RefreshCost(const KelvArtifact& art, const KelvPanelHost& root) {
    return ClientSidePurchase::CostOfClientSidePurchase(kCooldownID, false,
                                                        HoursUntil(root.Player(), *art.CooldownFinishedOpt));
}

void KelvTabBodyAPArtifact::Tick(const std::shared_ptr<KelvArtifact>& art) {
    // Compares pointers, not contents: the card is rebuilt only when another artifact object lands
    // in the slot, and the same one is merely refreshed below.
    if (art != _art) {
        Assert::Fatal(art->ID != KelvArtifactID::Destroyed, "Destroyed");
        _art = art;
        CardContainer->DestroyChildren();
        // Cleared so that a slot that has just become empty does not go on to refresh the card of
        // the artifact it held before.
        _cardOpt = {};
        if (!art->IsPlaceholder()) {
            _cardOpt =
                CreateView<KelvArtifactCard>(CardContainer.Get(), _root.Stack(), art, &_root, _root.Player(), true);
        } else {
            Node(Caption("Empty slot").Centered()).AddTo(*CardContainer);
        }
        // Settled once per artifact, not on every tick. The placeholder test comes first so that
        // the template is looked up only for a real artifact.
        ActivateBtn->Owner().SetActive(!art->IsPlaceholder() && art->Template().Active && !_root.ReadOnly());
    }
    if (_cardOpt) {
        _cardOpt->Refresh();
    }
    // Empty slots, passive artifacts and read-only views have no button to keep up to date.
    if (!ActivateBtn->Owner().IsActiveSelf()) {
        return;
    }
    // An upgrade blocks the button altogether, so a cooldown cannot be bought off while one is
    // running.
    ActivateBtn->SetInteractable(!_art->IsUpgrading() && !_root.ReadOnly());
    if (_art->IsCoolingDown()) {
        // Priced again on each tick, so the label follows the time that is left.
        ActivateBtn->SetText("Refresh Now\n" + Commas(RefreshCost(*_art, _root)));
    } else {
        ActivateBtn->SetText("Activate");
    }
    CoinsImageOnActivateBtn->SetActive(_art->IsCoolingDown());
}

void KelvTabBodyAPArtifact::ActivateClicked() {
    Assert::Fatal(!_root.ReadOnly(), "ReadOnly");
    // The button has two meanings: a ready artifact is used, while one that is cooling down opens
    // a paid refresh. Paying does not use the artifact; that takes another press.
    if (!_art->IsCoolingDown()) {
        ActivateArtifact();
        return;
    }
    const int cost = RefreshCost(*_art, _root);
    const StackRef stack = _root.Stack();
    // The callbacks hold the artifact and not the slot, so a purchase still takes effect if the
    // slot is rebuilt or closed before it goes through.
    AlertVM::DoPrompt(stack, "Make the artifact immediately usable for " + Commas(cost) + " coins?", {"Yes", "Cancel"},
                      [stack, cost, art = _art](int button) {
                          if (button == 0) {
                              PurchaseDialog::BuyClientSide(stack, cost, kCooldownID, [art] {
                                  art->CooldownFinishedOpt.reset();
                                  KelvPlayerVM::Save("KelvArtifactCooldownSpent", false);
                              });
                          }
                      });
}

// Reads the slot's artifact without a null test, which relies on Tick having set it.
bool KelvTabBodyAPArtifact::Busy() const {
    return _art->IsCoolingDown() || _art->IsUpgrading();
}

// Called by ArtifactUse::Act after the session has changed. The tick that follows the save shows
// the new state, such as a cooldown and its price, without waiting for the next session tick.
void KelvTabBodyAPArtifact::PostUse() {
    KelvPlayerVM::Save("ActArt" + ArtifactIDName(_art->ID), false);
    Tick(_art);
    Audio::Play("Audio_KelvUseArtifact");
}

void KelvTabBodyAPArtifact::ActivateArtifact() {
    // Value is read once here, so the text of a chooser and the checks made after the choice work
    // with the same figure.
    const ArtifactUse use{.Root = _root,
                          .Art = _art,
                          .Slot = Handle<KelvTabBodyAPArtifact>(*this),
                          .Stack = _root.Stack(),
                          .Value = _art->Value()};
    const auto row = std::ranges::find(kActivations, _art->ID, &Activation::ID);
    // Reached for an id that is not in the table, such as a passive artifact's. It throws before
    // any chooser opens or anything in the session changes.
    if (row == std::end(kActivations)) {
        throw std::runtime_error("art activate");
    }
    row->Use(use);
}

}  // namespace quorvel
