/*
 * Replays a resolved attack or transfer on a standing, and sizes, builds and copies the order's
 * parts. ApplySpecific joins the order, its result and the two territories in a Replay, which
 * checks them and writes straight into the standing. No battle is computed here: the losses come
 * from the result, and the assertions confirm that they fit the armies shown. Armies hidden by fog
 * cannot contradict the result, so the checks on a territory's count let them pass.
 */
#include "shared/model/orders/attack_transfer.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

// Fogged armies pass whatever the count, as their number is unknown. Three visible armies fail a
// count of 5.
bool MayHoldAtLeast(const Armies& armies, int count) {
    return armies.Fogged() || armies.NumArmies() >= count;
}

/// The first special unit of `part` that `whole` lacks, or null.
const SpecialUnit* FirstStranger(const Armies& part, const Armies& whole) {
    for (const SpecialUnitPtr& unit : part.SpecialUnits()) {
        if (!whole.ContainsSpecialUnit(unit->ID)) {
            return unit.get();
        }
    }
    return nullptr;
}

/// True when the unit stands on the territory in plain sight.
bool TryWound(TerritoryStanding& territory, const Guid& unitID, int damage) {
    // Fogged armies are treated as not holding the unit, so nothing is written and the caller can
    // try the other territory.
    const SpecialUnitPtr unit = territory.NumArmies.Fogged() ? nullptr : territory.NumArmies.FindSpecialUnit(unitID);
    if (unit) {
        territory.NumArmies = territory.NumArmies.SwapSpecialUnit(unitID, unit->ApplyDamage(damage));
    }
    return unit != nullptr;
}

/// Replays a resolved move on its two territories. Whatever the standing shows must agree with the result.
struct Replay {
    const GameOrderAttackTransfer& Order;
    const GameOrderAttackTransferResult& Result;
    TerritoryStanding& From;
    TerritoryStanding& To;
    int TurnNumber;

    void CheckTerritories(const GameZk& game) const {
        Assert::Fatal(MayHoldAtLeast(From.NumArmies, 0), "from armies negative");
        Assert::Fatal(MayHoldAtLeast(To.NumArmies, 0), "To armies negative");
        // Visibility depends on both ends of the move, so neither fog level alone decides whether
        // it may be replayed.
        const MoveActionFog canSee = TerritoryStanding::CanSeeAttack(From.FogLevel, To.FogLevel);
        if (canSee == MoveActionFog::Hidden) {
            const auto& territories = game.LinkedMap().Territories;
            Assert::Fail("Can't see attack {} on turn {} from {} to {}, canSee=Hidden fromName={} toName={}",
                         Order.ToString(), TurnNumber, From.ToString(), To.ToString(), territories.at(From.ID).Name,
                         territories.at(To.ID).Name);
        }
    }

    void Transfer() const {
        const Armies& moved = Result.ActualArmies;
        Assert::Fatal(!moved.Fogged(), "Transfers can never be fogged (unless it's a failed one)");
        Assert::Fatal(!To.IsNeutral(), "Can't transfer to a neutral");
        if (!MayHoldAtLeast(From.NumArmies, moved.NumArmies())) {
            Assert::Fail("Must have enough armies to complete the transfer, from={}, actual={}",
                         From.NumArmies.ToString(), moved.NumArmies());
        }
        // The same armies leave one side and join the other: moving 3 between territories of 10
        // and 4 leaves 7 and 7.
        From.NumArmies = From.NumArmies.Subtract(moved);
        To.NumArmies = To.NumArmies.Add(moved);
    }

    void Attack() const {
        // Both checks compare against the armies from before the battle, so they must precede the
        // subtractions. If 5 armies attack from a territory of 5 and 3 die, a later check would
        // find only 2 there and fail.
        CheckAttackers();
        CheckDefenders();
        From.NumArmies = From.NumArmies.Subtract(Result.AttackingArmiesKilled);
        To.NumArmies = To.NumArmies.Subtract(Result.DefendingArmiesKilled);
        if (Result.IsSuccessful) {
            // This must follow the defenders' losses, which it expects to have emptied the
            // territory, and precede the survivors' arrival, which fills it again.
            CheckCapture();
            ChangeOwner();
            MoveSurvivorsIn();
        }
        // Attackers who captured the territory stand on it by now.
        for (const auto& [unitID, damage] : Result.DamageToSpecialUnits) {
            // The second lookup runs only if the first finds nothing, so damage is applied once. A
            // unit seen on neither territory is passed over.
            if (!TryWound(To, unitID, damage)) {
                TryWound(From, unitID, damage);
            }
        }
    }

    void CheckAttackers() const {
        const Armies& attackers = Result.ActualArmies;
        Assert::Fatal(To.OwnerPlayerID != Order.PlayerID, "Can't attack yourself");
        if (!MayHoldAtLeast(From.NumArmies, attackers.NumArmies())) {
            Assert::Fail("Attack from ({}) to ({}) invalid.\n\n Attack:\n{}", From.ToString(), To.ToString(),
                         Result.ToString());
        }
        if (const SpecialUnit* stranger = FirstStranger(attackers, From.NumArmies);
            stranger && !From.NumArmies.Fogged()) {
            Assert::Fail("Attack contains invalid special units: {} orig={}", stranger->ID, From.NumArmies.ToString());
        }
        // The dead must be part of the attacking force, in number and in special units, because
        // MoveSurvivorsIn subtracts them from it.
        Assert::Fatal(attackers.NumArmies() >= Result.AttackingArmiesKilled.NumArmies(),
                      "More can't die than attacked");
        Assert::Fatal(!FirstStranger(Result.AttackingArmiesKilled, attackers),
                      "Attacker special unit that doesn't exist died");
    }

    void CheckDefenders() const {
        // With the defenders out of sight there is no count to hold the losses against, so they
        // are taken as given.
        if (ZkUtility::AreArmiesVisible(To.FogLevel)) {
            const Armies& killed = Result.DefendingArmiesKilled;
            Assert::Fatal(To.NumArmies.NumArmies() >= killed.NumArmies(), "Can't kill more than are defending");
            Assert::Fatal(!FirstStranger(killed, To.NumArmies), "Defending special unit killed that doesn't exist");
        }
    }

    void CheckCapture() const {
        if (!Result.DefendingArmiesKilled.Fogged() && ZkUtility::AreArmiesVisible(To.FogLevel) &&
            !To.NumArmies.IsEmpty()) {
            throw std::runtime_error(
                fmt::format("Ensure that when IsSuccessful is success, all defenders died.  order={} turnNumber={} "
                            "toTerritory.NumArmies={}",
                            Order.ToString(), TurnNumber, To.NumArmies.ToString()));
        }
        Assert::Fatal(Result.AttackingArmiesKilled.Fogged() == Result.ActualArmies.Fogged(), "4");
    }

    void ChangeOwner() const {
        if (To.FogLevel == StandingFogLevel::Fogged) {
            return;
        }
        Assert::Fatal(To.OwnerPlayerID != TerritoryStanding::FogPlayerID);
        To.OwnerPlayerID = Order.PlayerID;
        // The level `You` follows ownership: a captured territory that had it drops to Visible,
        // and otherwise it gains `You` if the attack came from such a territory. In other cases
        // the level stays.
        if (To.FogLevel == StandingFogLevel::You) {
            To.FogLevel = StandingFogLevel::Visible;
        } else if (From.FogLevel == StandingFogLevel::You) {
            To.FogLevel = StandingFogLevel::You;
        }
    }

    void MoveSurvivorsIn() const {
        // A fogged force gives no number to move, so both counts stay as the losses left them.
        if (Result.ActualArmies.Fogged()) {
            return;
        }
        const Armies survivors = Result.ActualArmies.Subtract(Result.AttackingArmiesKilled);
        // A capture needs at least one survivor to occupy the territory.
        if (survivors.IsEmpty()) {
            Assert::Fail("Armies to move = {}", survivors.ToString());
        }
        // The survivors replace the count instead of adding to it, since the defenders are gone.
        if (!To.NumArmies.Fogged()) {
            To.NumArmies = survivors;
        }
        // The dead were already taken off in Attack, so only the survivors leave now. With 10
        // armies, 6 attacking and 2 killed, the source goes from 10 to 8 and then to 4, and the
        // target holds 4.
        From.NumArmies = From.NumArmies.Subtract(survivors);
    }
};

}  // namespace

void GameOrderAttackTransferResult::ValidateModSet_Armies() {
    ModChanged = true;
}

void GameOrderAttackTransferResult::ValidateModSet_Luck(std::optional<float> luck) {
    // No luck value and zero are both accepted. The throw comes before the flag is set, so a
    // refused value does not mark the result as changed.
    if (luck && *luck < 0) {
        throw ScriptError("Cannot be negative");
    }
    ModChanged = true;
}

void GameOrderAttackTransferResult::ValidateModSet_DamageToSpecialUnits(const Dictionary<Guid, int>& damage) {
    // One bad amount refuses the whole dictionary; an empty one passes.
    if (std::ranges::any_of(Values(damage), [](int amount) { return amount <= 0; })) {
        throw ScriptError("Damage cannot be zero or negative. To write no damage, just omit the entry");
    }
    ModChanged = true;
}

std::shared_ptr<GameOrderResult> GameOrderAttackTransferResult::Clone() const {
    auto copy = std::make_shared<GameOrderAttackTransferResult>(*this);
    // The copy keeps the values but starts unmarked, so its flag tells only of changes made to the
    // copy itself.
    copy->ModChanged = false;
    return copy;
}

GameOrderAttackTransfer::GameOrderAttackTransfer(PlayerIDType playerID, TerritoryIDType from, TerritoryIDType to,
                                                 AttackTransferEnum attackOrTransfer, bool byPercent, Armies numArmies,
                                                 bool attackTeammates)
    : ListedOrder(kKind, playerID),
      From(from),
      To(to),
      AttackTransfer(attackOrTransfer),
      ByPercent(byPercent),
      NumArmies(std::move(numArmies)),
      AttackTeammates(attackTeammates) {
    // Replay holds the two territories as separate references. With equal IDs, its subtractions
    // and additions would land on the same one.
    Assert::Fatal(from != to, "From and to are identical");
}

const GameOrderAttackTransferResult* GameOrderAttackTransfer::Result() const {
    // Null until a result is attached, so callers must check or know that the order is resolved.
    return ResultObj ? &ResultObj->As<GameOrderAttackTransferResult>() : nullptr;
}

GameOrderAttackTransferResult* GameOrderAttackTransfer::Result() {
    return ResultObj ? &ResultObj->As<GameOrderAttackTransferResult>() : nullptr;
}

int GameOrderAttackTransfer::GetNumberOfArmies(int totalAvailable) const {
    const int asked = NumArmies.NumArmies();
    // Exact halves round down here: 50 percent of 7 is 3.5 and gives 3.
    const int count =
        ByPercent ? SharedUtility::Round(asked / 100.0 * totalAvailable, Halves::TowardZero, BeyondRange::Saturates)
                  : asked;
    // The answer stays between 0 and what is available: 120 percent of 10 gives 10, and a negative
    // request gives 0.
    return std::max(0, std::min(count, totalAvailable));
}

void GameOrderAttackTransfer::ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const {
    // The order must have its result by now, as the pointer is followed without a test.
    const GameOrderAttackTransferResult& result = *Result();
    if (result.IsNullified()) {
        return;
    }
    const Replay replay{*this, result, standing.Territory(From), standing.Territory(To), turnNumber};
    // This runs before the ownership test, so a move that should be hidden fails even where the
    // replay would be skipped.
    replay.CheckTerritories(game);
    // A fogged view may not show whose armies these are. It learns the outcome from the standing updates instead.
    if (replay.From.IsNeutral() || replay.From.OwnerPlayerID != PlayerID) {
        return;
    }
    if (result.IsAttack) {
        replay.Attack();
        // Losses on either side can defeat a player, so both lists are passed on, once the
        // territories are up to date.
        standing.DefeatOwnersOfCommanders(result.AttackingArmiesKilled);
        standing.DefeatOwnersOfCommanders(result.DefendingArmiesKilled);
    } else if (result.IsSuccessful) {
        // A transfer that did not succeed changes neither territory.
        replay.Transfer();
    }
}

}  // namespace quorvel
