/*
 * Uses up the armies that earlier stages left over, first undeployed income and then armies
 * standing idle. DeployRemaining places income in two passes, armies tied to a bonus before free
 * ones, and both passes go through Spread and DeployExact to find a spot. MoveLandlockedUp and
 * UtilizeSpareArmies then work on what is available on the map, by adding transfers or enlarging
 * existing moves. All of them act on the shared OrdersManager, so each sees the orders given
 * before it.
 */
#include "shared/ai/production/finishing.hpp"

#include "shared/ai/common/map_search.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr double kLandlockedSeconds = 5;

/// Places armies that must be deployed. `source` names the occasion in the log.
struct RemainderDeployer {
    const BotState& Bot;
    OrdersManager& Orders;
    const std::vector<PossibleAttack>& WeightedMoves;
    const Expand& Expansion;

    // These armies may only go into the bonus that grants them, so each restriction is spread over
    // its own territories. A restriction that is already met leaves a difference of 0 and is
    // skipped.
    void DeployRemainingLockedArmies() const {
        for (const PlayerIncomeProgress& progress : Orders.IncomeTracker().RestrictedBonusProgress()) {
            if (const int armies = progress.TotalToDeploy - progress.Deployed; armies > 0) {
                Spread("DeployRemainingLockedArmies", Bot.TerritoriesOf(progress.Restriction), armies);
            }
        }
    }

    // Having no territories must end the method early, because Spread fails fatally on an empty
    // list.
    void DeployRemainingFreeArmies() const {
        const int armies = Orders.IncomeTracker().FreeArmiesUndeployed();
        if (armies < 1 || Bot.OurTerritories().empty()) {
            return;
        }
        if (const TerritoryList borders = Bot.BorderTerritories(); !borders.empty()) {
            Spread("DeployRemainingFreeArmies borders", borders, armies);
        } else {
            Spread("DeployRemainingFreeArmies all", Bot.OurTerritories(), armies);
        }
    }

    // Avoided territories are dropped unless that would leave none, since the armies have to go
    // somewhere.
    void Spread(std::string_view source, const TerritoryList& territories, int armies) const {
        Assert::Fatal(!territories.empty(), "No deploy options");
        const TerritoryList unavoided = Where(territories, [this](TerritoryIDType id) { return !Orders.Avoids(id); });
        const TerritorySet choices = ToHashSet(unavoided.empty() ? territories : unavoided);
        const auto fronts =
            Where(WeightedMoves, [&](const PossibleAttack& front) { return choices.contains(front.From); });

        // With randomness the armies go out in batches of a tenth, at least 1, and each batch
        // chooses its spot anew. For 25 armies the batch is 2, which makes twelve batches of 2 and
        // a last one of 1; the minimum with what is left keeps the total exact.
        const int batch = Bot.UseRandomness ? std::max(1, armies / 10) : armies;
        for (int left = armies; left > 0; left -= batch) {
            DeployExact(source, choices, fronts, std::min(batch, left));
        }
    }

    // Takes fronts by value because ranking reorders them. The first front that has a planned
    // attack, or matters more for defense than for offense, gets the armies. A front with offense
    // 40, defense 20 and no attack is passed over, while one with defense 30 and offense 10 is
    // reinforced. If no front qualifies, a planned expansion is helped, and failing that one of
    // the choices is picked.
    void DeployExact(std::string_view source, const TerritorySet& choices, std::vector<PossibleAttack> fronts,
                     int armies) const {
        Bot.Rank(fronts, &PossibleAttack::HighestImportance);
        for (const PossibleAttack& front : fronts) {
            if (OrderBook::Move* attack = Orders.Book().FindMove(front.From, front.To)) {
                Assist(source, "assisting attack", *attack, armies);
                return;
            }
            if (front.DefenseImportance > front.OffenseImportance) {
                Deploy(source, "by defense weight", front.From, armies);
                return;
            }
        }
        if (OrderBook::Move* attack = Expansion.HelpExpansion(choices)) {
            Assist(source, "from TryHelpExpansion", *attack, armies);
        } else {
            Deploy(source, Bot.UseRandomness ? "random" : "first", Bot.Choose(choices.values_container()), armies);
        }
    }

    // Deploying alone would leave the new armies standing at the source, so the attack is enlarged
    // by the same number.
    void Assist(std::string_view source, std::string_view reason, OrderBook::Move& attack, int armies) const {
        Deploy(source, reason, attack.From, armies);
        OrderBook::Reinforce(attack, armies);
    }

    void Deploy(std::string_view source, std::string_view reason, TerritoryIDType id, int armies) const {
        AILog::Log("DeployRemaining", "{} {} deploying {} to {}", source, reason, armies, Bot.TerrString(id));
        // Gold can be saved for later, so a commerce game lets armies go unplaced.
        if (Bot.Settings.CommerceGame()) {
            Orders.TryDeploy(id, armies, /*force=*/true);
        } else {
            Orders.Deploy(id, armies, /*force=*/true);
        }
    }
};

}  // namespace

void DeployRemaining(const BotState& bot, OrdersManager& orders, const std::vector<PossibleAttack>& weightedMoves,
                     const Expand& expand) {
    const RemainderDeployer deployer{bot, orders, weightedMoves, expand};
    deployer.DeployRemainingLockedArmies();
    deployer.DeployRemainingFreeArmies();
}

// Only a single step is ordered per territory, and a step into an avoided territory is dropped.
// When time runs out, the transfers already ordered stay and the other territories keep their
// armies.
void MoveLandlockedUp(const BotState& bot, OrdersManager& orders) {
    const TerritoryList inland = Where(bot.OurTerritories(), [&](TerritoryIDType id) {
        return orders.GetArmiesAvailable(id) > 0 && !orders.Avoids(id) && bot.IsLandlocked(id);
    });
    if (inland.empty()) {
        return;
    }
    // One search serves all the inland territories, and it is not built when there are none.
    BorderSearch search(bot, BorderSearch::Facing::Anyone);
    for (const TerritoryIDType from : inland) {
        if (bot.PastTime(kLandlockedSeconds)) {
            AILog::Log("MoveLandlockedUp", "Giving up due to time");
            return;
        }
        if (const auto to = search.MoveTowardsNearestBorder(from); to && !orders.Avoids(*to)) {
            const int armies = orders.GetArmiesAvailable(from);
            AILog::Log("MoveLandlockedUp", "Ordering {} armies from {} to {}", armies, bot.TerrString(from),
                       bot.TerrString(*to));
            orders.AddAttack(from, *to, armies, {.Kind = AttackTransferEnum::Transfer});
        }
    }
}

// All the spare armies of a territory join one of its moves instead of being split. The count is
// taken at the time of the call, so this belongs after the stages that deploy or order moves. A
// source that we do not own counts as having none.
void UtilizeSpareArmies(const BotState& bot, OrdersManager& orders) {
    for (const auto& [from, moves] : orders.Book().MovesBySource()) {
        if (const int available = bot.Owns(from) ? orders.GetArmiesAvailable(from) : 0; available > 0) {
            OrderBook::Move& move = *bot.Choose(moves);
            AILog::Log("UtilizeSpareArmies", "Adding {} available armies into attack from {} to {}, originally had {}",
                       available, bot.TerrString(from), bot.TerrString(move.To), move.NumArmies.NumArmies());
            OrderBook::Reinforce(move, available);
        }
    }
}

}  // namespace quorvel::Prod
