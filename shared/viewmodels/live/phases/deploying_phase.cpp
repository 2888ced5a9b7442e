#include "shared/viewmodels/live/phases/deploying_phase.hpp"

#include <limits>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/order_validation.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_current_status_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/tutorial/tutorial_places.hpp"

namespace quorvel {

DeployingPhase::DeployingPhase(BuildingTurnState& state)
    : BuildingTurnPhase(state, TakingTurnPhase::Deploying), IncomeTracker(PlayerIncome(), *Root.Links.Map) {}

void DeployingPhase::Reset() {
    IncomeTracker.Reset();
    RefreshIncome();
}

void DeployingPhase::EnterPhase() {
    RefreshIncome();
    const GameLinks& links = Root.Links;
    if (links.Settings->ArmyCap) {
        if (const BuildingTurnCurrentStatusVM* status = State.CurrentStatus()) {
            status->SetArmyCapNotification(links.RequireUs().Income(0, links.LatestStanding()).ArmyCapInEffect());
        }
    }
}

void DeployingPhase::RefreshIncome() {
    const GameLinks& links = Root.Links;
    const int reinforcements = ArmiesFromReinforcementCards();
    Income = links.RequireUs().Income(reinforcements, links.LatestStanding());
    if (links.Settings->CommerceGame() && !links.Settings->LocalDeployments) {
        Income.FreeArmies = SaturatingAdd(reinforcements, ArmiesThatGoldBuys(Cost()));
    }
    IncomeTracker.SupplyIncome(Income);
    UpdateDeployText();
}

int DeployingPhase::ArmiesFromReinforcementCards() const {
    int armies = 0;
    for (const OrderRow& row : State.Orders()) {
        if (const auto* play = row->Order->TryAs<GameOrderPlayCardReinforcement>()) {
            const CardInstance* card = Root.Links.LatestStanding().TryFindCard(play->CardInstanceID);
            if (!card) {
                Breadcrumb::Set(fmt::format("Card not found: {}, NumOrders={}\n{}", play->CardInstanceID,
                                            State.Orders().size(), ToOrderStrings(State.Orders())));
                Assert::Fail("RefreshIncome() Card not found");
            }
            armies = SaturatingAdd(armies, card->Armies.value_or(0));
        }
    }
    return armies;
}

OrdersCost DeployingPhase::Cost() const {
    return GameValidateOrders::CostOfOrders(OrdersOf(State.Orders()), Root.Links.LatestStanding(),
                                            *Root.Links.Settings);
}

int DeployingPhase::ArmiesThatGoldBuys(const OrdersCost& cost) const {
    const GameLinks& links = Root.Links;
    const int gold = links.LatestStanding().NumResources(links.RequireUs().ID(), ResourceType::Gold);
    return links.Settings->HowManyArmiesCanAfford(SaturatingSubtract(gold, cost.CostOtherThanDeployments));
}

int DeployingPhase::AdditionalArmiesCanAffordToDeploy() const {
    if (!Root.Links.Settings->CommerceGame() || !Root.Links.Settings->LocalDeployments) {
        return std::numeric_limits<int>::max();
    }
    const OrdersCost cost = Cost();
    return SaturateToInt(std::int64_t{ArmiesThatGoldBuys(cost)} + cost.ArmiesFromReinforcementCards -
                         cost.ArmiesDeploying);
}

void DeployingPhase::UpdateDeployText() {
    const BuildingTurnCurrentStatusVM* status = State.CurrentStatus();
    if (!status) {
        return;
    }
    const int total = Income.Total();
    status->SetDeployText(
        fmt::format("Deploy your {} armies. Click on a territory you own to deploy there.", total),
        fmt::format("{} / {} armies deployed", SaturatingSubtract(total, IncomeTracker.RemainingUndeployed()), total),
        IncomeTracker);
}

OrderRow DeployingPhase::DeployRow(TerritoryIDType territoryID) const {
    return State.FindRow<GameOrderDeploy>([&](const auto& deploy) { return deploy.DeployOn == territoryID; });
}

int DeployingPhase::DeployedOn(TerritoryIDType territoryID) const {
    const OrderRow row = DeployRow(territoryID);
    return row ? row->Order->As<GameOrderDeploy>().NumArmies : 0;
}

int DeployingPhase::RoomOn(TerritoryIDType territoryID) const {
    return std::min(AdditionalArmiesCanAffordToDeploy(), IncomeTracker.MaxAdditionalCanDeployOn(territoryID));
}

bool DeployingPhase::TerritoryClick(TerritorySvgObjectVM& territory, TerritorySvgObjectVM*, ModifierKeys) {
    const TerritoryStanding& standing = State.BuildingStanding->Territories.at(territory.TerritoryID);
    if (Root.Links.IsUs(standing.OwnerPlayerID)) {
        OwnTerritoryClicked(territory.TerritoryID);
    } else {
        OthersTerritoryClicked(standing);
    }
    return false;
}

void DeployingPhase::OwnTerritoryClicked(TerritoryIDType territoryID) {
    if (AdditionalArmiesCanAffordToDeploy() > 0 && IncomeTracker.TryRecordUsedArmies(territoryID, 1)) {
        _justDeployed = territoryID;
        ChangeDeployment(territoryID, 1);
        CheckBalloons(territoryID);
        if (IncomeTracker.FullyDeployed() && IsCurrent()) {
            CloseDeploymentSlider();
            return State.SetPhase(State.AttackTransfer);
        }
    }
    PopDeploymentSlider(territoryID);
}

void DeployingPhase::OthersTerritoryClicked(const TerritoryStanding& territory) {
    // A player who is used to one colour may go on clicking it in a game where an opponent got it.
    constexpr int kClicksBeforeHint = 6;
    const GameLinks& links = Root.Links;
    const GamePlayer* owner = SharedUtility::GetValueOrNull(links.GameDetails().Players, territory.OwnerPlayerID);
    const Player* account = SignIn::CurrentPlayerOpt();
    const bool looksLikeOurs = owner && account && owner->Color && owner->Color == account->DefaultColor;
    if (looksLikeOurs && links.GameDetails().NumberOfTurns == 0 && ++_confusedClickCount == kClicksBeforeHint) {
        AlertVM::DoPopup(Root.Stack,
                         fmt::format("You cannot deploy to {0} because it is not your territory.  Your color for this "
                                     "game is {1}.  Please deploy on {1} territories.",
                                     RichTextUtility::Literal(links.Map->Territories.at(territory.ID).Name),
                                     links.RequireUs().Color.value().Name()));
    }
}

void DeployingPhase::SliderChange(TerritoryIDType territoryID, int setToValue) {
    Assert::Fatal(setToValue >= 0, "setToValue negative");
    const int deployed = DeployedOn(territoryID);
    const int armies = std::max(std::min(setToValue, SaturatingAdd(deployed, RoomOn(territoryID))), 0);
    if (armies == 0 && !DeployRow(territoryID)) {
        return;
    }

    const int change = armies - deployed;
    if (change != 0) {
        if (!IncomeTracker.TryRecordUsedArmies(territoryID, change)) {
            Assert::Fail(
                "TryRecordUsedArmies failed with value returned from MaxCanDeployOn. TerrID={}, armyChange={}, "
                "Income={}, IncomeTracker={}",
                territoryID, change, Income.ToString(), IncomeTracker.ToString());
        }
        ChangeDeployment(territoryID, change);
    }
    CheckBalloons(territoryID);

    if (State.AttackTransfer.CtrlClickBeenUsed()) {
        return;
    }
    if (IncomeTracker.FullyDeployed()) {
        State.SetPhase(State.AttackTransfer, true, true);
    } else {
        State.SetPhase(*this, true, true);
    }
}

void DeployingPhase::ChangeDeployment(TerritoryIDType territoryID, int change) {
    Armies& standing = State.BuildingStanding->Territories.at(territoryID).NumArmies;
    standing = standing.Add(Armies(change));

    if (const OrderRow row = DeployRow(territoryID); !row) {
        const PlayerIDType us = Root.Links.RequireUs().ID();
        Assert::Fatal(State.InsertOrder(std::make_shared<GameOrderDeploy>(us, change, territoryID)),
                      "Deploy order failed to insert");
    } else {
        int& armies = row->Order->As<GameOrderDeploy>().NumArmies;
        armies += change;
        armies > 0 ? row->NotifyOrderChanged() : State.RemoveRow(row);
        State.NotifyOrdersChanged();
    }

    Root.Standing().FireSingleTerritoryArmyAdd(territoryID, Armies(change));
    UpdateDeployText();
    AudioVM::Play(AudioVM::Sound::DeployTick);
}

void DeployingPhase::PopDeploymentSlider(TerritoryIDType territoryID) {
    const auto templateID = Root.Links.Settings->TemplateIDUsed;
    const bool isBeginner =
        Root.TutorialIsActive(false) || templateID == BuiltInTemplate::First || templateID == BuiltInTemplate::Tutorial;
    if (!isBeginner && DeployRow(territoryID)) {
        const int deployed = DeployedOn(territoryID);
        const int room = std::max(IncomeTracker.MaxAdditionalCanDeployOn(territoryID), 0);
        Root.Views.OrderEntry.OpenDeploymentSlider(territoryID, SaturatingAdd(deployed, room), deployed);
    }
}

void DeployingPhase::CloseDeploymentSlider() {
    Root.Views.OrderEntry.CloseDeploymentSlider();
}

void DeployingPhase::CheckBalloons(TerritoryIDType territoryID) {
    if (!Root.BalloonsActive() || !IncomeTracker.FullyDeployed() || DeployedOn(territoryID) != Income.Total()) {
        return;
    }
    if (const auto trigger = TutorialPlaces::AllArmiesDeployedOn(Root.Links.Map->Territories.at(territoryID).Name)) {
        Root.Trigger(*trigger);
    }
}

void DeployingPhase::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    const PlayerIDType owner = State.BuildingStanding->Territories.at(territory.TerritoryID).OwnerPlayerID;
    if (_justDeployed == territory.TerritoryID) {
        // Selecting it anew restarts its animation, so that every army is seen to land.
        _justDeployed.reset();
        territory.SetSelected(true);
    } else if (Root.Links.IsUs(owner) && !territory.Selected()) {
        territory.SetSelected(true);
    }
}

void DeployingPhase::Deselect(TerritorySvgObjectVM*, bool fromStateChange) {
    if (!fromStateChange) {
        CloseDeploymentSlider();
    }
}

}  // namespace quorvel
