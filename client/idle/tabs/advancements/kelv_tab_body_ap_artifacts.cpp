#include <cmath>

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

constexpr auto kCooldownID = "KelvArtifactCooldown";
constexpr auto kDigID = "KelvDigCooldown";

std::string Commas(int value) {
    return SharedUtility::ToCommaString(value);
}

double HoursUntil(const KelvPlayer& player, const ServerTime& at) {
    return std::max(0.0, (at.Date() - player.GetNowUtcST().Date()).TotalHours());
}

int DigCost(const KelvPlayerActiveDigSite& dig) {
    return ClientSidePurchase::CostOfClientSidePurchase(kDigID, false, std::max(0.0, dig.Remaining().TotalHours()));
}

std::string DigKey(const KelvPlayerActiveDigSite& dig) {
    return dig.LocationAndLevel + "@" + dig.DigCompleteAt.Serialize();
}

template <class Asset>
std::vector<std::shared_ptr<Asset>> Owned(const KelvSessionPlayer& player) {
    std::vector<std::shared_ptr<Asset>> owned;
    for (const auto& [id, asset] : player.AssetsOwned) {
        if (auto typed = std::dynamic_pointer_cast<Asset>(asset)) {
            owned.push_back(std::move(typed));
        }
    }
    return owned;
}

const std::string kHelp =
    "You may have up to three artifacts equipped at any point in time.  Those three are only ones that have any "
    "effect.  Click View All to see all of your artifacts and change which you have equipped by dragging them to one "
    "of the three slots at the top.\n\nArtifacts will either be \"Passive\" which means they're always working when "
    "equipped, otherwise you must equip them and then press the \"Activate\" button on the advancements tab to use "
    "them.\n\nNote that the times displayed when digging, upgrading, or cooling down artifacts happen in "
    "real-world-time and are not subject to your max idle time.";

}  // namespace

// ---- The artifact area of the tab ---------------------------------------------------------------------------------

void KelvTabBodyAP::InitArtifacts() {
    ViewAllArtifactsBtn->SetInteractable(!_root.ReadOnly() && !_root.IsBattle());
    ViewAllArtifactsBtn->Clicked.Add(*this, [this] { ViewAllArtifactsClicked(); });
    ArtifactsHelpBtn->Clicked.Add(*this, [this] { AlertVM::DoPopup(_root.Stack(), kHelp, 14); });
    RefreshArtifactControls();
    RefreshArtifacts(false);
}

KelvArtifactsDialog* KelvTabBodyAP::ArtifactsDialog() const {
    return _artifactsDialog.Get();
}

void KelvTabBodyAP::RefreshArtifactControls() {
    ArtifactsContainer->DestroyChildren();
    _artifactCtrls.clear();
    KelvPlayer& player = _root.Player();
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
    ArtifactsContainerContainer->SetActive(any);
    Tick();
    if (alsoRefreshChildDialogs && _artifactsDialog) {
        _artifactsDialog->LoadAll();
    }
}

void KelvTabBodyAP::RefreshDig() {
    const KelvPlayer& player = _root.Player();
    DigContainer->SetActive(player.ActiveDigSiteOpt.has_value());
    if (!player.ActiveDigSiteOpt) {
        return;
    }
    const KelvPlayerActiveDigSite& dig = *player.ActiveDigSiteOpt;
    const bool complete = dig.IsComplete();
    DigHeaderLabel->SetText(complete ? "Dig Complete!" : "Digging in Progress");
    DigStatusLabel->SetText(complete
                                ? "100%"
                                : "Complete in " + SharedUtility::TurnForFriendlyString(dig.Remaining(), false, true) +
                                      ". " + ZkUtility::FormatFloat(dig.PercentComplete() * 100, 2) + "%");
    const bool canAct = !_root.ReadOnly() && !_root.IsBattle();
    DigClaimBtn->Owner().SetActive(complete && canAct);
    PurchaseDigFinishBtn->Owner().SetActive(!complete && canAct);
    if (!complete && canAct) {
        PurchaseDigFinishBtnLabel->SetText("Finish now: " + Commas(DigCost(dig)));
    }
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
    if (_artifactsDialog) {
        _artifactsDialog->CloseDialog();
    }
    KelvPlayer& player = _root.Player();
    if (!player.ActiveDigSiteOpt) {
        return;
    }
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
    const int cost = DigCost(*player.ActiveDigSiteOpt);
    const StackRef stack = _root.Stack();
    AlertVM::DoPrompt(stack, "Finish the dig immediately for " + Commas(cost) + " coins?", {"Yes", "Cancel"},
                      [this, stack, cost, self = Handle<KelvTabBodyAP>(*this)](int button) {
                          if (button != 0) {
                              return;
                          }
                          PurchaseDialog::BuyClientSide(stack, cost, kDigID, [this, self] {
                              if (!self) {
                                  return;
                              }
                              KelvPlayer& buyer = _root.Player();
                              if (buyer.ActiveDigSiteOpt) {
                                  buyer.ActiveDigSiteOpt->DigCompleteAt = buyer.GetNowUtcST();
                                  KelvPlayerVM::Save("KelvDigCooldownSpent", false);
                              }
                          });
                      });
}

void KelvTabBodyAP::ViewAllArtifactsClicked() {
    Assert::Fatal(!_root.ReadOnly() && !_root.IsBattle(), "ReadOnly");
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
    CoinsImageOnActivateBtn = ActivateBtn->Owner().RequireInChildren<Icon>().Owner();
    CoinsImageOnActivateBtn->SetActive(false);
    ActivateBtn->Clicked.Add(*this, [this] { ActivateClicked(); });
    ActivateBtn->Owner().SetActive(false);
}

int KelvTabBodyAPArtifact::RefreshCost(const KelvArtifact& art, const KelvPanelHost& root) {
    return ClientSidePurchase::CostOfClientSidePurchase(kCooldownID, false,
                                                        HoursUntil(root.Player(), *art.CooldownFinishedOpt));
}

void KelvTabBodyAPArtifact::Tick(const std::shared_ptr<KelvArtifact>& art) {
    if (art != _art) {
        Assert::Fatal(art->ID != KelvArtifactID::Destroyed, "Destroyed");
        _art = art;
        CardContainer->DestroyChildren();
        _cardOpt = {};
        if (!art->IsPlaceholder()) {
            _cardOpt =
                CreateView<KelvArtifactCard>(CardContainer.Get(), _root.Stack(), art, &_root, _root.Player(), true);
        } else {
            Node(Caption("Empty slot").Centered()).AddTo(*CardContainer);
        }
        ActivateBtn->Owner().SetActive(!art->IsPlaceholder() && art->Template().Active && !_root.ReadOnly());
    }
    if (_cardOpt) {
        _cardOpt->Refresh();
    }
    if (!ActivateBtn->Owner().IsActiveSelf()) {
        return;
    }
    ActivateBtn->SetInteractable(!_art->IsUpgrading() && !_root.ReadOnly());
    if (_art->IsCoolingDown()) {
        ActivateBtn->SetText("Refresh Now\n" + Commas(RefreshCost(*_art, _root)));
    } else {
        ActivateBtn->SetText("Activate");
    }
    CoinsImageOnActivateBtn->SetActive(_art->IsCoolingDown());
}

void KelvTabBodyAPArtifact::ActivateClicked() {
    Assert::Fatal(!_root.ReadOnly(), "ReadOnly");
    if (!_art->IsCoolingDown()) {
        ActivateArtifact();
        return;
    }
    const int cost = RefreshCost(*_art, _root);
    const StackRef stack = _root.Stack();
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

bool KelvTabBodyAPArtifact::Busy() const {
    return _art->IsCoolingDown() || _art->IsUpgrading();
}

bool KelvTabBodyAPArtifact::Use(const std::string& actionID, const std::function<void()>& use) {
    if (Busy()) {
        return false;
    }
    _root.TakeAction(actionID, use);
    return true;
}

void KelvTabBodyAPArtifact::PostUse() {
    KelvPlayerVM::Save("ActArt" + ArtifactIDName(_art->ID), false);
    Tick(_art);
    Audio::Play("Audio_KelvUseArtifact");
}

void KelvTabBodyAPArtifact::ActivateArtifact() {
    KelvPanelHost& root = _root;
    const std::shared_ptr<KelvArtifact> art = _art;
    const double v = art->Value();
    const StackRef stack = root.Stack();
    const Handle<KelvTabBodyAPArtifact> self(*this);
    // After the model acted: the slot's own follow-up, if the slot still stands.
    const auto after = [self](const std::function<void()>& more = {}) {
        if (self) {
            self->PostUse();
        }
        if (more) {
            more();
        }
    };
    const auto pickTerritory = [&root, stack](const std::string& text, std::function<bool(TerritoryIDType)> chosen) {
        ShowSoleDialog<SelectTerritoryDialog>(root.GenericContainer(), stack, "Select Territory", text, root,
                                              std::move(chosen));
    };
    // The checks that both territory artifacts make: a territory seen and not owned.
    const auto targetable = [&root, stack](TerritoryIDType terr) {
        if (root.SessionPlayer().IsFogged(terr)) {
            return AlertVM::DoPopup(stack, "Please select a territory that isn't fogged");
        }
        if (root.SessionPlayer().Owns(terr)) {
            return AlertVM::DoPopup(stack, "Please select a territory that you don't already own");
        }
        return true;
    };
    KelvSessionPlayer& sp = root.SessionPlayer();
    switch (art->ID) {
        case KelvArtifactID::Active_AdvanceTimeByMinutes:
            Use("TimeWarpArtifact", [&root, art, after] {
                art->ActivateOnSession(root.SessionPlayer(), root.IsBattle());
                root.PlayTimeWarp();
                KelvPlayerVM::Save("ArtTimeWarp", false);
                after();
            });
            return;
        case KelvArtifactID::Active_FieldHospital:
            ShowSoleDialog<FieldHospitalDialog>(root.GenericContainer(), stack, root,
                                                [&root, art, after, self](TerritoryIDType terr) {
                                                    if (!self || art->IsCoolingDown() || art->IsUpgrading()) {
                                                        return;
                                                    }
                                                    root.TakeAction("FieldHospital", [&root, art, terr, after] {
                                                        const auto former = root.SessionPlayer().FieldHospitalOpt;
                                                        art->ActivateOnTerritory(root.SessionPlayer(), terr);
                                                        root.UpdateTerritory(terr);
                                                        if (former) {
                                                            root.UpdateTerritory(former->TerrID);
                                                        }
                                                        after();
                                                    });
                                                });
            return;
        case KelvArtifactID::Active_GetMoneyCache:
        case KelvArtifactID::Active_GetResourceCache:
        case KelvArtifactID::Active_GetArmyCache:
            Use("CacheArtifact", [&root, art, after] {
                const KelvCache cache = art->ActivateCache(root.SessionPlayer());
                root.PopCacheBalloon(cache);
                after();
            });
            return;
        case KelvArtifactID::Active_InspireMercenaries: {
            std::vector<Node> options;
            for (const auto& camp : Owned<KelvAssetMercenaryCamp>(sp)) {
                options.push_back(PromptFromList::CreateButton(
                    Text::Armies(Large::FormatNumber(camp->NumArmiesLeft, true, 2, 0, false)) + " available for " +
                        Text::Money(Large::FormatNumber(camp->ActualCostPerArmy(sp), false, 2, 0, false)) + " each",
                    std::nullopt,
                    [&root, art, camp, stack, after, self] {
                        if (camp->NumArmiesLeft <= 0) {
                            AlertVM::DoPopup(stack, "This camp has no armies.");
                            return;
                        }
                        if (!self || self->Busy()) {
                            return;
                        }
                        root.TakeAction("MercenaryArtifact", [&root, art, camp, after] {
                            root.PopMercenaryBalloon(art->ActivateInspireMercenaries(root.SessionPlayer(), *camp));
                            after();
                        });
                    },
                    Theme::kSuccess));
            }
            PromptFromList::Create(root.GenericContainer(), stack, true)
                .Init("Which mercenary camp would you like to take " + ZkUtility::FormatFloat(v * 100, 2) + "% from?",
                      options);
            return;
        }
        case KelvArtifactID::Active_MarketRaid:
            KelvUsePower::SelectMarket(
                root, "Which market would you like to raid?", [&root, art, after, self](KelvAssetMarket& market) {
                    if (!self || self->Busy()) {
                        return;
                    }
                    root.TakeAction("MarketArtifact", [&root, art, &market, after] {
                        root.PopMarketRaidBalloon(art->ActivateMarketRaid(root.SessionPlayer(), market));
                        after();
                    });
                });
            return;
        case KelvArtifactID::Active_ReduceArmiesNeededToConquerTerritory:
            pickTerritory("Select a territory that you'd like to reduce territory cost by " +
                              ZkUtility::FormatFloat(v * 100, 2) +
                              "%.  You may drag this window out of the way if needed.",
                          [&root, art, after, targetable, self](TerritoryIDType terr) {
                              if (!self || self->Busy()) {
                                  return true;
                              }
                              if (!targetable(terr)) {
                                  return false;
                              }
                              root.TakeAction("DamageTerrArtifact", [&root, art, terr, after] {
                                  art->ActivateOnTerritory(root.SessionPlayer(), terr);
                                  root.UpdateTerritory(terr);
                                  after();
                              });
                              return true;
                          });
            return;
        case KelvArtifactID::Active_RevealTerritories:
            Use("RevealTerrsArtifact", [&root, art, after] {
                art->ActivateOnSession(root.SessionPlayer(), root.IsBattle());
                after([&root] { root.UpdateAllTerritories(); });
            });
            return;
        case KelvArtifactID::Active_TripleStrike:
        case KelvArtifactID::Active_QuadrupleStrike: {
            const bool triple = art->ID == KelvArtifactID::Active_TripleStrike;
            const int borders = triple ? 3 : 4;
            pickTerritory(fmt::format("Select a territory that you have {} borders to.  You may drag this window out "
                                      "of the way if needed.",
                                      triple ? "three" : "four"),
                          [&root, art, after, targetable, self, borders, triple, v, stack](TerritoryIDType terr) {
                              if (!self || self->Busy()) {
                                  return true;
                              }
                              if (!targetable(terr)) {
                                  return false;
                              }
                              KelvSessionPlayer& player = root.SessionPlayer();
                              if (player.OwnedNeighbours(terr) < borders) {
                                  return AlertVM::DoPopup(
                                      stack, fmt::format("You must have at least {} borders to the territory to use "
                                                         "this artifact",
                                                         borders));
                              }
                              const double need = root.Session().ActualTerritoryCost(terr) * (1 - v);
                              if (player.Armies < need) {
                                  return AlertVM::DoPopup(stack, "You don't have the " +
                                                                     Large::FormatNumber(need, false, 2, 2, false) +
                                                                     (triple ? " armies needed to triple-strike this"
                                                                             : " armies needed to quad-strike this"));
                              }
                              root.TakeAction(triple ? "TripleStrike" : "QuadStrike", [&root, art, terr, after] {
                                  art->ActivateOnTerritory(root.SessionPlayer(), terr);
                                  after();
                              });
                              return true;
                          });
            return;
        }
        default: break;
    }
    // The artifacts that act on a producing asset, chosen from the session's lists. The artifact may have turned
    // busy while the list was open, so that is asked again at the choice.
    const auto onChoice = [&root, self](std::string actionID, std::function<void()> act) {
        if (!self || self->Busy()) {
            return;
        }
        root.TakeAction(actionID, act);
    };
    // Listed for a discounted upgrade: what has an upgrade that the player can pay at the discount.
    const auto affordable = [&sp, v](const KelvAsset& asset) {
        const std::optional<double> cost = asset.CostToUpgrade(sp);
        return cost && sp.Money >= *cost * (1 - v);
    };
    switch (art->ID) {
        case KelvArtifactID::Active_SuperchargeArmyCampByMinutes:
        case KelvArtifactID::Active_UpgradeArmyCampForDiscount: {
            const bool supercharge = art->ID == KelvArtifactID::Active_SuperchargeArmyCampByMinutes;
            const std::string header = supercharge ? "Which army camp would you like to supercharge for " +
                                                         ZkUtility::FormatFloat(v, 2) + " minutes?"
                                                   : "Which army camp would you like to upgrade at a " +
                                                         ZkUtility::FormatFloat(v * 100, 2) + "% discount?";
            KelvUsePower::SelectArmyCamp(
                root, header, !supercharge, true,
                [&root, art, after, onChoice, supercharge](KelvAssetArmyCamp& camp) {
                    onChoice(supercharge ? "ArmyCampArtifact" : "ArmyCampUpgArt", [&root, art, after, &camp] {
                        art->ActivateOnArmyCamp(root.SessionPlayer(), camp);
                        after([&root, &camp] { root.HighlightArmyCamp(camp); });
                    });
                },
                supercharge ? std::function<bool(const KelvAssetArmyCamp&)>() : affordable);
            return;
        }
        case KelvArtifactID::Active_SuperchargeMineByMinutes:
        case KelvArtifactID::Active_UpgradeMineForDiscount: {
            const bool supercharge = art->ID == KelvArtifactID::Active_SuperchargeMineByMinutes;
            const std::string header =
                supercharge
                    ? "Which mine would you like to supercharge for " + ZkUtility::FormatFloat(v, 2) + " minutes?"
                    : "Which mine would you like to upgrade at a " + ZkUtility::FormatFloat(v * 100, 2) + "% discount?";
            KelvUsePower::SelectMine(
                root, header, !supercharge, true,
                [&root, art, after, onChoice, supercharge](KelvAssetMine& mine) {
                    onChoice(supercharge ? "MineArtifact" : "UpgradeMineArtifact", [&root, art, after, &mine] {
                        art->ActivateOnMine(root.SessionPlayer(), mine);
                        after([&root, &mine] { root.HighlightMine(mine); });
                    });
                },
                supercharge ? std::function<bool(const KelvAssetMine&)>() : affordable);
            return;
        }
        case KelvArtifactID::Active_UpgradeHospitalForDiscount:
            KelvUsePower::SelectHospital(
                root,
                "Which hospital would you like to upgrade at a " + ZkUtility::FormatFloat(v * 100, 2) + "% discount?",
                true, true,
                [&root, art, after, onChoice](KelvAssetHospital& hospital) {
                    onChoice("UpgradeHospitalArtifact", [&root, art, after, &hospital] {
                        art->ActivateOnHospital(root.SessionPlayer(), hospital);
                        after([&root, &hospital] { root.HighlightHospital(hospital); });
                    });
                },
                [affordable](const KelvAssetHospital& hospital) {
                    return !hospital.UpgradeInProgress() && affordable(hospital);
                });
            return;
        default: throw std::runtime_error("art activate");
    }
}

}  // namespace quorvel
