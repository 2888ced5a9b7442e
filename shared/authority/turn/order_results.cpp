#include "shared/authority/turn/order_results.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/combat_roll.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel::ServerOrder {
namespace {

bool IsCommander(const SpecialUnit& unit) {
    return unit.Kind() == SpecialUnitKind::Commander;
}

bool HasCommander(const Armies& armies) {
    return std::ranges::any_of(armies.SpecialUnits(), [](const SpecialUnitPtr& unit) { return IsCommander(*unit); });
}

Armies KeepUnits(const Armies& armies, auto keep) {
    return {armies.NumArmies(),
            SharedUtility::Where(armies.SpecialUnits(), [&](const SpecialUnitPtr& unit) { return keep(*unit); })};
}

/// As much of the request as there is. The units are the territory's own, whatever the request says of them.
Armies GetArmiesToUse(const Armies& available, const Armies& requested) {
    const Armies capped = Armies::Cap(available, requested);
    return capped.WithCount(std::max(0, capped.NumArmies()));
}

struct RollResult {
    int ArmiesKilled = 0;
    /// Armies killed beyond the expected number.
    float Luck = 0;
};

RollResult Roll(int numArmies, double killPercent, int opposingArmies, const GameSettings& settings, bool fast) {
    const int killed = GameZk::Roll(numArmies, killPercent, settings.LuckModifier, settings.RoundingMode, fast);
    double expected = numArmies * killPercent;
    if (settings.RoundingMode == RoundingModeEnum::StraightRound) {
        if (settings.LuckModifier == 0) {
            return {killed};
        }
        expected = SharedUtility::Round(expected, Halves::AwayFromZero, BeyondRange::Saturates);
    }
    const bool wasOverwhelming = expected * 0.9 > opposingArmies && killed >= opposingArmies;
    return {killed, wasOverwhelming ? 0 : static_cast<float>(killed - expected)};
}

void Fight(const Armies& attackers, const Armies& defenders, const GameSettings& settings, bool fast,
           GameOrderAttackTransferResult& result) {
    const int attackPower = attackers.AttackPower();
    const int defensePower = defenders.DefensePower();
    const RollResult offense = Roll(attackPower, settings.OffenseKillRate, defensePower, settings, fast);
    const RollResult defense = Roll(defensePower, settings.DefenseKillRate, attackPower, settings, fast);

    const Armies attackersKilled = attackers.CalculateKilled(defense.ArmiesKilled, result.DamageToSpecialUnits);
    Armies defendersKilled = defenders.CalculateKilled(offense.ArmiesKilled, result.DamageToSpecialUnits);
    // When both commanders would fall, the defending one lives.
    if (HasCommander(attackersKilled)) {
        defendersKilled = KeepUnits(defendersKilled, std::not_fn(IsCommander));
    }
    const bool attackersRemain = !attackers.Subtract(attackersKilled).IsEmpty();
    const bool defendersRemain = !defenders.Subtract(defendersKilled).IsEmpty();
    // The guard outlives a battle that kills everybody, provided that there was a plain army to stand guard.
    if (settings.OneArmyStandsGuard && !attackersRemain && !defendersRemain) {
        defendersKilled = defendersKilled.Subtract(Armies(1));
    }

    result.IsAttack = true;
    result.IsSuccessful = TakesTerritory(attackersRemain, defendersRemain);
    result.ActualArmies = attackers;
    result.AttackingArmiesKilled = attackersKilled;
    result.DefendingArmiesKilled = defendersKilled;
    result.OffenseLuck = offense.Luck;
    result.DefenseLuck = defense.Luck;
}

bool AreAtPeace(PlayerIDType one, PlayerIDType two, const GameStanding& standing) {
    return one != two && std::ranges::any_of(standing.ActiveCards, [&](const ActiveCard& active) {
               const auto* diplomacy = active.Card->TryAs<GameOrderPlayCardDiplomacy>();
               return diplomacy && diplomacy->AffectsPlayer(one) && diplomacy->AffectsPlayer(two);
           });
}

Armies ArmiesThatSetOut(const GameOrderAttackTransfer& move, const Armies& available, const GameSettings& settings) {
    const Armies requested =
        settings.NoSplit ? available : move.NumArmies.WithCount(move.GetNumberOfArmies(available.NumArmies()));
    return KeepUnits(GetArmiesToUse(available, requested),
                     [&](const SpecialUnit& unit) { return unit.OwnerID == move.PlayerID; });
}

Resolution ResolveMove(const GameOrderAttackTransfer& move, const GameZk& game, const GameStanding& standing,
                       const UsedArmies& usedArmies, bool fast) {
    const TerritoryStanding& from = standing.Territory(move.From);
    const TerritoryStanding& to = standing.Territory(move.To);
    // It stays nullified unless something comes of the move.
    const auto result = std::make_shared<GameOrderAttackTransferResult>();
    if (from.IsNeutral() || from.OwnerPlayerID != move.PlayerID) {
        return {result};
    }
    const Armies armies = ArmiesThatSetOut(move, usedArmies.Available(from), game.LinkedSettings());
    if (armies.IsEmpty()) {
        return {result};
    }

    const bool toOwn = to.OwnerPlayerID == move.PlayerID;
    const bool isTransfer = toOwn || (!move.AttackTeammates && game.AreTeammates(move.PlayerID, to.OwnerPlayerID));
    const bool isWrongKind =
        move.AttackTransfer == (isTransfer ? AttackTransferEnum::Attack : AttackTransferEnum::Transfer);
    if (isWrongKind || AreAtPeace(move.PlayerID, to.OwnerPlayerID, standing)) {
        return {result, armies};
    }

    const bool connects = game.Connects(move.From, move.To);
    if (isTransfer) {
        Assert::Fatal(connects, "Do not connect");
        result->IsSuccessful = true;
        result->ActualArmies =
            toOwn ? armies : KeepUnits(armies, std::mem_fn(&SpecialUnit::CanBeTransferredToTeammateFn));
        result->OffenseLuck = result->DefenseLuck = 0;
    } else if (connects) {
        Fight(armies, to.NumArmies, game.LinkedSettings(), fast, *result);
    }
    return {result};
}

Armies ArmiesAirlifted(const GameOrderPlayCardAirlift& airlift, const GameZk& game, const GameStanding& standing,
                       const UsedArmies& usedArmies) {
    const TerritoryStanding& from = standing.Territory(airlift.FromTerritoryID);
    const PlayerIDType receiver = standing.Territory(airlift.ToTerritoryID).OwnerPlayerID;
    if (from.OwnerPlayerID != airlift.PlayerID || !game.AreTeammates(receiver, airlift.PlayerID)) {
        return {};
    }
    return KeepUnits(GetArmiesToUse(usedArmies.Available(from), airlift.Armies()),
                     [&](const SpecialUnit& unit) { return unit.CanBeAirlifted(receiver != airlift.PlayerID); });
}

/// Only survivors can be wounded, and by no more than they survive.
Dictionary<Guid, int> PossibleWounds(const Dictionary<Guid, int>& wounds, const Armies& survivors) {
    Dictionary<Guid, int> possible;
    for (const auto& [unitID, damage] : wounds) {
        const SpecialUnitPtr unit = survivors.FindSpecialUnit(unitID);
        if (const int wound = unit ? std::min(damage, unit->CanTakeDamageWithoutDying()) : 0; wound > 0) {
            possible.emplace(unitID, wound);
        }
    }
    return possible;
}

}  // namespace

Resolution CreateResult(const GameOrder& order, const GameZk& game, const GameStanding& standing,
                        const UsedArmies& usedArmies, bool fast) {
    switch (order.Kind()) {
        case OrderKind::AttackTransfer:
            return ResolveMove(order.As<GameOrderAttackTransfer>(), game, standing, usedArmies, fast);
        case OrderKind::PlayCardAirlift:
            return {std::make_shared<GameOrderPlayCardAirliftResult>(
                ArmiesAirlifted(order.As<GameOrderPlayCardAirlift>(), game, standing, usedArmies))};
        case OrderKind::Event: return {GameOrderEventResult::Resolve(order.As<GameOrderEvent>(), game, standing)};
        case OrderKind::Deploy:
            Assert::Fatal(standing.Territory(order.As<GameOrderDeploy>().DeployOn).OwnerPlayerID == order.PlayerID,
                          "Deploying on spot not your own");
            break;
        case OrderKind::Pick:
        case OrderKind::PlayCardFogged:
        case OrderKind::ActiveCardWoreOff:
            throw std::runtime_error(fmt::format("Need handler for {}", OrderTypeName(order.Kind())));
        default: break;
    }
    return {GameOrderResult::Create(order.Kind())};
}

void ValidateAttackTransferResultModifiedByMod(const GameOrderAttackTransfer& move, const GameStanding& standing,
                                               GameOrderAttackTransferResult& result) {
    const Armies& atHome = standing.Territory(move.From).NumArmies;
    const Armies& defenders = standing.Territory(move.To).NumArmies;
    // A negative count from a mod would make armies out of nothing.
    for (Armies* armies : {&result.ActualArmies, &result.AttackingArmiesKilled, &result.DefendingArmiesKilled}) {
        if (!armies->Fogged() && armies->NumArmies() < 0) {
            *armies = armies->WithCount(0);
        }
    }
    result.DefendingArmiesKilled = Armies::Cap(result.DefendingArmiesKilled, defenders);
    result.ActualArmies = Armies::Cap(result.ActualArmies, atHome);
    result.AttackingArmiesKilled = Armies::Cap(result.AttackingArmiesKilled, result.ActualArmies);

    const Armies defendersLeft = defenders.Subtract(result.DefendingArmiesKilled);
    if (result.IsAttack) {
        result.IsSuccessful =
            defendersLeft.IsEmpty() && !result.ActualArmies.Subtract(result.AttackingArmiesKilled).IsEmpty();
    } else if (!result.ActualArmies.IsEmpty()) {
        result.IsSuccessful = true;
    }
    result.DamageToSpecialUnits =
        PossibleWounds(result.DamageToSpecialUnits, atHome.Subtract(result.AttackingArmiesKilled).Add(defendersLeft));
}

}  // namespace quorvel::ServerOrder
