/*
 * Turns clicks on the map into attack and transfer orders in two steps. The first click records a
 * source territory and draws an arrow to each neighbour; a click on one of those arrows, or on the
 * territory it points to, then opens the attack dialog for the pair. The recorded source and the
 * arrow list are cleared together, and most pointer handlers read them to decide what an event
 * means. Card orders on the source are checked before the dialog opens, then whether a teammate
 * holds the target, then diplomacy cards. Outside a tutorial, a click with Ctrl held goes to the
 * deploying phase instead.
 */
#include "shared/viewmodels/live/phases/attack_transfer_phase.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/phases/helper_arrow_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/tutorial/tutorial_places.hpp"

namespace quorvel {

AttackTransferPhase::AttackTransferPhase(BuildingTurnState& state)
    : BuildingTurnPhase(state, TakingTurnPhase::AttackTransfer) {}

AttackTransferPhase::~AttackTransferPhase() = default;

void AttackTransferPhase::EnterPhase() {
    Root.Deselect();
}

void AttackTransferPhase::LeavePhase() {
    ClearHelperArrows();
    _questions.Reset();
}

bool AttackTransferPhase::IsDeployClick(ModifierKeys keys) const {
    return keys.Ctrl && !Root.TutorialIsActive(false);
}

bool AttackTransferPhase::IgnoreTerritoryClick(TerritorySvgObjectVM& territory, ModifierKeys keys) {
    if (Root.Views.OrderEntry.AttackDialogIsOpening()) {
        LoggingVM::Log("AttackTransferPhaseImplementation", "Ignoring click on {} since ATD is opening",
                       territory.TerritoryID);
        return true;
    }
    // While a source is chosen, a plain click counts only on a territory that has an arrow. With
    // source 5 and arrows to 6 and 7, a click on 6 passes and one on 9 is ignored. Ctrl-clicks
    // pass everywhere because they deploy and have nothing to do with the arrows.
    return !IsDeployClick(keys) && _displayingHelperArrowsFor && !ArrowTo(territory.TerritoryID);
}

bool AttackTransferPhase::TerritoryClick(TerritorySvgObjectVM& territory, TerritorySvgObjectVM* previouslySelected,
                                         ModifierKeys keys) {
    if (IsDeployClick(keys)) {
        // Nothing in this class resets the flag, so one Ctrl-click counts for as long as the phase
        // object lives.
        _ctrlClickBeenUsed = true;
        return State.Deploying.TerritoryClick(territory, previouslySelected, keys);
    }
    State.Deploying.CloseDeploymentSlider();

    // The second click completes an order only if the selected territory is still the one the
    // arrows start from. Otherwise the click falls through and is treated as the choice of a new
    // source.
    if (previouslySelected && _displayingHelperArrowsFor == previouslySelected->TerritoryID &&
        ArrowTo(territory.TerritoryID)) {
        InvokeAttack(territory, *previouslySelected);
        return true;
    }

    ClearHelperArrows();
    // In a multi-attack game any territory may be a source, since earlier orders of the same turn
    // may bring armies to it.
    if (Root.Links.IsUs(Displayed(territory.TerritoryID).OwnerPlayerID) || Root.Links.Settings->MultiAttack) {
        ChooseSource(territory.Details());
    }
    return false;
}

bool AttackTransferPhase::UnhandledClick(PointVM position) {
    const auto* hit = SharedUtility::FirstOrNull(_helperArrows, [&](const auto& arrow) {
        return arrow->HitTest(position) && Root.CanSelectTerritory(arrow->To);
    });
    if (!hit) {
        return false;
    }
    // InvokeAttack destroys the arrows, including the one that hit points to. Both IDs are read
    // while the arguments are evaluated, before that happens; hit must not be used after the call.
    InvokeAttack(Root.MapRender.Territory((*hit)->To), Root.MapRender.Territory((*hit)->From));
    return true;
}

void AttackTransferPhase::InvokeAttack(TerritorySvgObjectVM& to, TerritorySvgObjectVM& from) {
    using enum AttackTransferDialogVMTeamAttack;
    ClearHelperArrows();
    if (const auto reason = WhyCannotAttackFrom(from.TerritoryID)) {
        AlertVM::DoPopup(Root.Stack, std::string(*reason));
        return;
    }

    const GameLinks& links = Root.Links;
    IOrderEntryView& view = Root.Views.OrderEntry;
    const TerritoryStanding& target = Displayed(to.TerritoryID);
    // The callback can run long after this function has returned. It captures the view and the two
    // territories by reference, so those objects have to outlive the question, and no local value
    // may be added to the capture by reference.
    auto launch = Root.Bind(_questions.Bind(
        [&view, &from, &to](AttackTransferDialogVMTeamAttack mode) { view.LaunchAttackDialog(from, to, mode); }));
    const auto isThisMove = [&](const auto& order) { return order.IsFromTo(from.TerritoryID, to.TerritoryID); };

    // A teammate's territory raises the question only for a new order. If an order for the same
    // pair exists, control moves on to the diplomacy check and then opens the dialog in Default
    // mode. Our own territory raises neither question.
    if (IsOursOrTeammates(target) && !links.IsUs(target.OwnerPlayerID) &&
        !State.FindRow<GameOrderAttackTransfer>(isThisMove)) {
        view.LaunchAttackTeammateDialog(launch, to.Details());
    } else if (const ActiveCard* card = DiplomacyCardPreventsAttack(target)) {
        const PlayerIDType other = target.OwnerPlayerID;
        // The lambda owns a copy of launch, as the dialog may call it after this scope is gone.
        // Running it opens the attack dialog in spite of the card.
        view.LaunchDiplomacyDialog([launch]() mutable { launch(Default); },
                                   {*card, links.PlayerName(card->Card->PlayerID), other, links.PlayerName(other)});
    } else {
        launch(Default);
    }
}

// An empty result means that the attack may go ahead. The returned views refer to string literals,
// so they stay valid for any caller.
std::optional<std::string_view> AttackTransferPhase::WhyCannotAttackFrom(TerritoryIDType source) const {
    if (Root.Links.Settings->MultiAttack) {
        return std::nullopt;
    }
    if (State.FindRow<GameOrderPlayCardAbandon>([&](const auto& play) { return play.TargetTerritoryID == source; })) {
        return "You cannot attack from a territory that you're playing an blockade card on.";
    }
    if (State.FindRow<GameOrderPlayCardGift>([&](const auto& play) { return play.TerritoryID == source; })) {
        return "You cannot attack from a territory that you're gifting.";
    }
    return std::nullopt;
}

const ActiveCard* AttackTransferPhase::DiplomacyCardPreventsAttack(const TerritoryStanding& to) const {
    const PlayerIDType us = Root.Links.RequireUs().ID();
    if (to.OwnerPlayerID == us) {
        return nullptr;
    }
    // A card matches only if it affects both us and the owner of the target. One that affects
    // players 1 and 2 matches when player 1 targets player 2, but not when player 1 targets player
    // 3. The result points at the card in the standing's own list, so it should not be kept.
    return SharedUtility::FirstOrNull(Root.Links.LatestStanding().ActiveCards, [&](const ActiveCard& active) {
        const auto* diplomacy = active.Card->TryAs<GameOrderPlayCardDiplomacy>();
        return diplomacy && diplomacy->AffectsPlayer(us) && diplomacy->AffectsPlayer(to.OwnerPlayerID);
    });
}

void AttackTransferPhase::CloseAttackDialogIfOpen() {
    Root.Views.OrderEntry.CloseAttackDialogIfOpen();
}

const TerritoryStanding& AttackTransferPhase::Displayed(TerritoryIDType territoryID) const {
    return Root.Standing().DisplayingStanding().Territories.at(territoryID);
}

bool AttackTransferPhase::IsOursOrTeammates(const TerritoryStanding& territory) const {
    // The fog test comes first because a fogged owner is a placeholder, not a player to compare
    // teams with. A fogged territory therefore never counts as friendly.
    return territory.OwnerPlayerID != TerritoryStanding::FogPlayerID &&
           Root.Links.GameDetails().AreTeammates(Root.Links.RequireUs().ID(), territory.OwnerPlayerID);
}

// Appends to the arrow list without emptying it, so callers must clear the old arrows first, as
// TerritoryClick does.
void AttackTransferPhase::ChooseSource(const TerritoryDetails& source) {
    _displayingHelperArrowsFor = source.ID;
    for (const TerritoryIDType neighbor : Keys(source.ConnectedTo)) {
        // The vector owns the arrow and the layer is handed a reference to it. Each arrow has its
        // own heap allocation, so its address holds when the vector grows.
        Root.MapRender.AnimationsLayer.AddChild(*_helperArrows.emplace_back(std::make_unique<HelperArrowVM>(
            Root.MapRender, source.ID, neighbor, IsOursOrTeammates(Displayed(neighbor)))));
    }

    if (const auto trigger = TutorialPlaces::AttackFrom(source.Name)) {
        Root.Trigger(*trigger);
    }
}

void AttackTransferPhase::ClearHelperArrows() {
    _helperArrows.clear();
    _displayingHelperArrowsFor.reset();
}

HelperArrowVM* AttackTransferPhase::ArrowTo(TerritoryIDType territoryID) const {
    const auto* found =
        SharedUtility::FirstOrNull(_helperArrows, [&](const auto& arrow) { return arrow->To == territoryID; });
    return found ? found->get() : nullptr;
}

void AttackTransferPhase::MouseIsOverTerritory(TerritorySvgObjectVM& territory) {
    // Pointing at a territory without an arrow leaves the highlighting as it is.
    if (HelperArrowVM* pointedAt = ArrowTo(territory.TerritoryID)) {
        for (const auto& arrow : _helperArrows) {
            arrow.get() == pointedAt ? arrow->Highlight() : arrow->DeHighlight();
        }
    }
}

void AttackTransferPhase::MouseIsOutOfTerritory(TerritorySvgObjectVM& territory) {
    if (HelperArrowVM* arrow = ArrowTo(territory.TerritoryID)) {
        arrow->DeHighlight();
    }
}

void AttackTransferPhase::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    // The arrows stand in for the selection mark.
    if (_displayingHelperArrowsFor == territory.TerritoryID || ArrowTo(territory.TerritoryID)) {
        territory.SetSelected(false);
    }
}

void AttackTransferPhase::Deselect(TerritorySvgObjectVM* deselectInOrderToSelect, bool fromStateChange) {
    // A non-null argument means that another territory is about to be selected. The arrows must
    // survive that, because TerritoryClick needs them to recognise the second click.
    if (!deselectInOrderToSelect) {
        ClearHelperArrows();
    }
    if (!fromStateChange) {
        State.Deploying.CloseDeploymentSlider();
    }
}

// Starts from our units in the latest standing and replays the orders in sequence, adding each
// moved unit to its destination without removing it from its origin. A unit on A with orders A to
// B and then B to C ends up listed on A, B and C. With those orders reversed it would not reach C,
// as it was not yet on B.
SpecialUnitList AttackTransferPhase::AllSpecialUnitsThatCouldBeOnTerritoryInMultiAttack(
    TerritoryIDType territoryID) const {
    Dictionary<TerritoryIDType, Dictionary<Guid, SpecialUnitPtr>> unitsOn;
    for (const TerritoryStanding& territory : Values(Root.Links.LatestStanding().Territories)) {
        for (const SpecialUnitPtr& unit : territory.NumArmies.SpecialUnits()) {
            if (Root.Links.IsUs(unit->OwnerID)) {
                unitsOn[territory.ID][unit->ID] = unit;
            }
        }
    }

    // Any move may fail, so a unit that is sent on may also still be where it was.
    const auto send = [&](const Armies& armies, TerritoryIDType from, TerritoryIDType to) {
        for (const SpecialUnitPtr& unit : armies.SpecialUnits()) {
            // Only units already known to be possible at the origin are passed on. As the table
            // starts with our units alone, this also keeps other players' units out.
            if (unitsOn[from].contains(unit->ID)) {
                unitsOn[to].try_emplace(unit->ID, unit);
            }
        }
    };
    for (const OrderRow& row : State.Orders()) {
        if (const auto* move = row->Order->TryAs<GameOrderAttackTransfer>()) {
            send(move->NumArmies, move->From, move->To);
        } else if (const auto* airlift = row->Order->TryAs<GameOrderPlayCardAirlift>()) {
            send(airlift->Armies(), airlift->FromTerritoryID, airlift->ToTerritoryID);
        }
    }
    return SharedUtility::ToVector(Values(unitsOn[territoryID]));
}

}  // namespace quorvel
