/*
 * Applies the orders that change a seat, let a boss act or carry a mod's data. State transitions
 * and boss events write straight into the standing, while a custom order only contributes a price.
 */
#include "shared/model/orders/special_orders.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/equality.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/units/bosses.hpp"

namespace quorvel {

void GameOrderStateTransition::ApplySpecific(const GameZk&, GameStanding& standing, int) const {
    // With either flag set, only the set of AI-run seats changes and NewState is ignored.
    // TurningIntoAI decides between adding and removing, so it wins if both flags are set.
    if (TurningIntoAI || TakingOverForAI) {
        SharedUtility::AddOrRemove(standing.IsHumanTurnedIntoAI, PlayerID, TurningIntoAI);
    } else {
        standing.PlayerState[PlayerID] = NewState;
        standing.NeutralizeTerritoriesOf(PlayerID);
    }
}

void GameOrderBossEvent::ApplySpecific(const GameZk&, GameStanding& standing, int) const {
    for (const TerritoryModification& modification : ModifyTerritories) {
        modification.Apply(standing.Territories.at(modification.TerritoryID));
    }
    // The unit is looked up after the modifications, so the search sees the territories as they
    // left them. If the unit is no longer found, nothing grows.
    if (TerritoryStanding* territory = standing.TryFindSpecialUnitTerritory(SpecialUnitID)) {
        const SpecialUnitPtr unit = territory->NumArmies.FindSpecialUnit(SpecialUnitID);
        // The unit's type decides whether it grows, not BossIndex.
        if (const auto* growing = unit->TryAs<Boss2>()) {
            territory->NumArmies = territory->NumArmies.SwapSpecialUnit(SpecialUnitID, growing->StageUp());
        }
    }
}

GameOrderCustom::GameOrderCustom(PlayerIDType playerID, std::string message, std::string payload,
                                 std::optional<ResourceAmounts> costOpt, std::optional<TurnPhase> occursInPhaseOpt)
    : ListedOrder(kKind, playerID),
      Message(std::move(message)),
      Payload(std::move(payload)),
      CostOpt(std::move(costOpt)),
      OccursInPhaseOpt(occursInPhaseOpt) {
    // The members are measured because the parameters have already been moved from. Lengths count
    // UTF-16 units, so an emoji outside the basic plane takes two. A text exactly at the limit
    // passes.
    if (Utf16Length(Message) > kMaxMessageLength || Utf16Length(Payload) > kMaxPayloadLength) {
        throw ServerException(ErrorTypes::StringTooLong);
    }
}

int GameOrderCustom::Cost(ResourceType resource, const GameSettings& settings, int armiesDeployedSoFarThisTurn,
                          const GameStanding& standing) const {
    // A listed price applies even when it is zero; a resource that is not listed falls back to the
    // base class.
    if (CostOpt && CostOpt->contains(resource)) {
        return CostOpt->at(resource);
    }
    return GameOrder::Cost(resource, settings, armiesDeployedSoFarThisTurn, standing);
}

void GameOrderCustom::ApplySpecific(const GameZk&, GameStanding&, int) const {}

}  // namespace quorvel
