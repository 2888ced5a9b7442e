/*
 * Brings deployments and committed attacks into the bot's maps. Last turn's opponent deploy orders
 * are committed on last turn's map, where the guesser reads them back to predict what each
 * opponent territory receives now. The guess also compares attack values, so these must stand on
 * both maps before it runs. The map updaters then read incoming armies from the visible map and
 * write the outcomes to a working or expansion copy. The attacks must therefore be committed
 * first, and for the working map the guessed deployments too.
 */
#include "shared/ai/search_bot/evaluation/map_updaters.hpp"

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/ai/search_bot/move/moves.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/combat_roll.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Veduridevev {

void LastVisibleMapUpdater::StoreOpponentDeployment(BotMain& state) {
    if (!state.PrevTurn || !state.LastVisibleMapX) {
        return;
    }
    for (const PlayerIDType opponent : state.Opponents()) {
        for (const OrderPtr& order : *state.PrevTurn) {
            const auto* deploy = order->TryAs<GameOrderDeploy>();
            if (!deploy || deploy->PlayerID != opponent) {
                continue;
            }
            BotTerritory* territory = state.LastVisibleMapX->FindTerritory(deploy->DeployOn);
            // Territories that were out of sight last turn are passed over, as the guesser asks
            // for visibility on that map before it reads a deployment back.
            if (territory && territory->IsVisible()) {
                MovesCommitter::CommittPlaceArmiesMove(
                    std::make_shared<BotOrderDeploy>(territory->OwnerPlayerID, territory, deploy->NumArmies));
            }
        }
    }
}

namespace OpponentDeploymentGuesser {
namespace {

void Record(PlayerIDType opponentID, BotTerritory& territory, int armies, DeploymentType type) {
    MovesCommitter::CommittPlaceArmiesMove(std::make_shared<BotOrderDeploy>(opponentID, &territory, armies), type);
}

}  // namespace

// Each territory is guessed by itself, so the guesses together may exceed the income. After turn 0
// a second, conservative record puts the whole income on each territory as the worst case.
void GuessOpponentDeployment(BotMain& state, PlayerIDType opponentID) {
    Assert::Fatal(state.NumberOfTurns != -1, "Assert failed");
    const TerritoryRefs territories = state.VisibleMap->OpponentTerritories(opponentID);
    if (state.NumberOfTurns == 0) {
        for (BotTerritory* territory : territories) {
            Record(opponentID, *territory, state.Settings->MinimumArmyBonus, DeploymentType::Normal);
        }
        return;
    }
    const int income = state.GetGuessedOpponentIncome(opponentID, *state.VisibleMap);
    for (BotTerritory* territory : territories) {
        const BotTerritory* before =
            state.LastVisibleMapX ? state.LastVisibleMapX->FindTerritory(territory->ID) : nullptr;
        int armies = 0;
        if (before && before->IsVisible() && before->OwnerPlayerID == opponentID) {
            // A territory whose reason to deploy has gone gets what the more urgent ones leave, at
            // most 5; otherwise last turn's deployment is repeated, up to the income. With an
            // income of 12 and 10 bound elsewhere, the first case gives 2.
            armies = HasDeploymentReasonDisapeared(*before, *territory)
                         ? std::min(5, income - GetBoundOpponentDeployment(state, opponentID, *territory))
                         : std::min(before->GetTotalDeployment(DeploymentType::Normal), income);
        } else {
            // Without a usable record from last turn the guess stays between 1 and 5, so it is 1
            // even when the whole income is bound.
            armies = std::max(1, std::min(5, income - GetBoundOpponentDeployment(state, opponentID, *territory)));
        }
        Record(opponentID, *territory, armies, DeploymentType::Normal);
        Record(opponentID, *territory, income, DeploymentType::Conservative);
    }
}

// The reason is gone when the value has dropped out of its priority band: from high to below high,
// or from medium to below medium. A value that was already below medium gives false.
bool HasDeploymentReasonDisapeared(const BotTerritory& lvmTerritory, const BotTerritory& vmTerritory) {
    using namespace TerritoryValueCalculator;
    const int before = lvmTerritory.AttackTerritoryValue;
    const int now = vmTerritory.AttackTerritoryValue;
    if (before >= LOWEST_HIGH_PRIORITY_VALUE) {
        return now < LOWEST_HIGH_PRIORITY_VALUE;
    }
    return before >= LOWEST_MEDIUM_PRIORITY_VALUE && now < LOWEST_MEDIUM_PRIORITY_VALUE;
}

// Hands out the income greedily by attack value and stops at the given territory. A need that no
// longer fits is skipped and later ones are still tried: an income of 10 with needs of 6, 7 and 3
// ahead binds 9.
int GetBoundOpponentDeployment(BotMain& state, PlayerIDType opponentID, const BotTerritory& opponentTerritory) {
    int left = state.GetGuessedOpponentIncome(opponentID, *state.VisibleMap);
    int bound = 0;
    for (const BotTerritory* territory : TerritoryValueCalculator::GetSortedAttackValueTerritories(state)) {
        if (territory->ID == opponentTerritory.ID) {
            break;
        }
        const int need = GetOpponentNeededDeployment(state, *territory);
        if (need <= left) {
            bound += need;
            left -= need;
        }
    }
    return bound;
}

// Scales the attack power on the bot's bordering territories by the offence kill rate. Neighbours
// of 8 and 5 that each leave one behind give 11; above the high threshold 5 more make 16, and a
// rate of 0.6 turns that into 9.6, rounded to 10.
int GetOpponentNeededDeployment(BotMain& state, const BotTerritory& opponentTerritory) {
    using namespace TerritoryValueCalculator;
    if (opponentTerritory.AttackTerritoryValue < LOWEST_MEDIUM_PRIORITY_VALUE) {
        return 0;
    }
    std::int64_t sum = 0;
    for (const BotTerritory* ours : opponentTerritory.GetOwnedNeighbors()) {
        sum += ours->Armies.AttackPower() - state.MustStandGuardOneOrZero();
    }
    if (opponentTerritory.AttackTerritoryValue > LOWEST_HIGH_PRIORITY_VALUE) {
        sum += 5;
    }
    return std::max(0, RoundHalfEven(state.Settings->OffenseKillRate * static_cast<double>(sum)));
}

}  // namespace OpponentDeploymentGuesser

namespace {

int Kills(const BotTerritory& target, const Armies& attack, const Armies& defence) {
    return target.getOwnKills(attack.AttackPowerOr(10), defence.DefensePowerOr(10));
}

}  // namespace

// The move merely names the target. The strength comes from the attacks committed on the visible
// map, so commit the move before this call. The armies on the working map stay as they were.
void MapUpdater::UpdateMap(BotMain& state, const BotOrderAttackTransfer& attackTransferMove) {
    const BotTerritory& visible = state.VisibleMap->Territory(attackTransferMove.To->ID);
    const Armies defence = visible.GetArmiesAfterDeployment(DeploymentType::Normal);
    if (Kills(visible, visible.GetIncomingArmies(), defence) >= defence.DefensePowerOr(10)) {
        state.WorkingMap->Territory(visible.ID).OwnerPlayerID = state.MyID();
    }
}

void MapUpdater::UpdateMap(BotMain& state) {
    state.ReplaceWorkingMap(state.VisibleMap->GetMapCopy());
    const GameSettings& settings = *state.Settings;
    for (BotTerritory* working : state.WorkingMap->Territories()) {
        const BotTerritory& visible = state.VisibleMap->Territory(working->ID);
        if (visible.IsOwned() || !visible.IsVisible()) {
            continue;
        }
        const Armies afterDeployment = visible.GetArmiesAfterDeployment(DeploymentType::Normal);
        const Armies incoming = visible.GetIncomingArmies();
        // The kill calculation decides whether the territory falls, while the losses below follow
        // the plain kill rates.
        if (Kills(visible, incoming, afterDeployment) < visible.Armies.DefensePowerOr(10)) {
            const int lost = SharedUtility::Round(settings.OffenseKillRate * incoming.AttackPowerOr(10));
            // Ten attackers at a rate of 0.6 remove 6 armies. The floor at 0 keeps a negative loss
            // from adding armies.
            working->Armies = afterDeployment.Subtract(Armies(std::max(0, lost)));
        } else {
            working->OwnerPlayerID = state.MyID();
            const int lost = SharedUtility::Round(settings.DefenseKillRate * afterDeployment.DefensePowerOr(10));
            working->Armies = incoming.Subtract(Armies(std::max(0, lost)));
        }
    }
}

void ExpansionMapUpdater::UpdateExpansionMap(BotMain& state) {
    state.ReplaceExpansionMap(state.VisibleMap->GetMapCopy());
    const GameSettings& settings = *state.Settings;
    for (const BotTerritory* visible : state.VisibleMap->GetNeutralTerritories()) {
        // Fogged armies have to be skipped here, since the defence power below is read without a
        // fallback.
        if (!visible->IsVisible() || visible->Armies.Fogged()) {
            continue;
        }
        const Armies incoming = visible->GetIncomingArmies();
        const int defence = visible->Armies.DefensePower();
        if (visible->getOwnKills(incoming.AttackPower(), defence) < defence) {
            // A failed attack leaves the neutral as it was copied, with no losses taken off.
            continue;
        }
        BotTerritory& expansion = state.ExpansionMap->Territory(visible->ID);
        expansion.OwnerPlayerID = state.MyID();
        const int lost = KillsWithoutLuck(defence, settings.DefenseKillRate);
        expansion.Armies = incoming.Subtract(Armies(std::max(0, lost)));
    }
}

}  // namespace quorvel::Veduridevev
