/*
 * Holds the steps of the bot's turn, each reading the fixed standing through the seat and writing
 * deployments and moves into the shared turn container. Expansion and attacks weigh what a target
 * costs against what is still undeployed, then deploy first and add the move only if that
 * succeeded. Later steps place leftover income, bring idle stacks forward and enlarge existing
 * moves. Many choices among equals are random, so the same position can give different orders.
 */
#include "shared/ai/first_production_bot/steps.hpp"

#include "shared/ai/ai_log.hpp"
#include "shared/ai/common/map_search.hpp"
#include "shared/ai/common/split_bonuses.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod1 {
namespace {

using namespace SharedUtility;
using RandomUtility::Random;

/// More defenders than this are placed a twentieth at a time.
constexpr int kMostDefendersPlacedSingly = 1000;

struct PossibleAttack {
    TerritoryIDType From;
    TerritoryIDType To;
};

// A territory appears once for each enemy neighbour. DefendAttack draws from this list, so one
// that touches three enemies is three times as likely to be reinforced as one that touches a
// single enemy.
std::vector<PossibleAttack> PossibleAttacks(const Seat& bot) {
    std::vector<PossibleAttack> attacks;
    for (const TerritoryIDType from : bot.OurTerritories()) {
        for (const TerritoryIDType to : bot.NeighborsOf(from)) {
            if (bot.IsEnemy(bot.OwnerOf(to))) {
                attacks.push_back({from, to});
            }
        }
    }
    return attacks;
}

int ArmiesToAttack(const Armies& defenders) {
    // A defence power of 4 calls for 8 armies; behind fog the guess is a flat 3.
    return defenders.Fogged() ? 3 : SaturatingMultiply(2, defenders.DefensePower());
}

/// So that one army stays behind.
int ArmiesToDeploy(const TakePlayingTurnContainer& turn, TerritoryIDType from, int attackWith) {
    // To send 6 with 4 available, 3 more are needed: that makes 7, and 1 stays. The result is
    // negative when more than enough stand there, so callers raise it to 0.
    return SaturateToInt(std::int64_t{attackWith} - turn.GetArmiesAvailable(from) + 1);
}

// A rough price in armies: land of ours is free, a neutral costs its armies once, any other owner
// twice and a teammate four times. The tests run in this order, so the flat 8 for fog applies only
// to owners that are neither on our side nor neutral.
std::int64_t CostOfTaking(const Seat& bot, const TerritoryStanding& territory) {
    const std::int64_t armies = territory.NumArmies.ArmiesOrZero();
    if (territory.OwnerPlayerID == bot.PlayerID) {
        return 0;
    }
    if (bot.IsTeammate(territory.OwnerPlayerID)) {
        return 4 * armies;
    }
    if (territory.IsNeutral()) {
        return armies;
    }
    return territory.NumArmies.Fogged() ? 8 : 2 * armies;
}

std::int64_t ExpansionWeight(const Seat& bot, TerritoryIDType target) {
    return Sum(bot.BonusesOf(target), [&](BonusIDType bonusID) -> std::int64_t {
        const std::int64_t value = bot.BonusValue(bonusID);
        // A bonus worth nothing is skipped altogether, so that its cost does not count against the
        // target.
        if (value == 0) {
            return 0;
        }
        const auto cost =
            Sum(bot.TerritoriesOf(bonusID), [&](TerritoryIDType id) { return CostOfTaking(bot, bot.Territory(id)); });
        // A bonus of 5 whose missing land is two neutrals with 2 armies each weighs 15 - 4 = 11.
        // One of -2 starts at -56 before any cost. A target in several bonuses gets the sum, and
        // one in none gets 0.
        return 3 * value - (value < 0 ? 50 : 0) - cost;
    });
}

TerritoryIDType OurNearestSpotTo(const Seat& bot, TerritoryIDType start) {
    // Serves as both the queue and the record of visited territories: adding one that is already
    // in it changes nothing, so the loop ends on any finite map.
    TerritorySet queue = {start};
    // Goes by index because the set grows inside the loop, which could invalidate an iterator.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const TerritoryIDType id = *queue.nth(next);
        if (bot.Owns(id)) {
            return id;
        }
        // The shuffle decides which territory wins among those equally near.
        AddRange(queue, RandomUtility::OrderByRandom(bot.NeighborsOf(id)));
    }
    throw std::runtime_error("Could not find any territories of ours");
}

TerritoryIDType SpotNearFront(const Seat& bot, TerritoryIDType start) {
    if (const auto border = BorderSearch(bot, BorderSearch::Facing::Anyone).FindNearestBorder(start)) {
        // Returns the border itself if we own it, and otherwise the land of ours closest to it.
        return OurNearestSpotTo(bot, border->NearestBorder);
    }
    // No border was found from the start. BorderTerritories also counts land that faces a
    // teammate, so it may still offer something; failing that, any territory of ours will do.
    const TerritoryList borders = bot.BorderTerritories();
    return Random(borders.empty() ? bot.OurTerritories() : borders);
}

void TakeOver(const Seat& bot, TakePlayingTurnContainer& turn, TerritoryIDType to) {
    // Callers pass only entries of Takeovers, each of which has a neighbour of ours to draw.
    const TerritoryIDType from = Random(bot.OurNeighborsOf(to));
    if (turn.TryDeploy(from, 2)) {
        turn.AddAttack(from, to, 2, /*attackTeammates=*/true, AttackTransferEnum::Attack);
    }
}

}  // namespace

void PlayCards(const Seat& bot, TakePlayingTurnContainer& turn) {
    if (bot.IsHumanTeammateStillDeciding()) {
        return;
    }
    // Counts down the cards that must leave the hand. With 2 to play and a hand of one
    // reinforcement and two others, the first is played, the second discarded and the third kept.
    // Further reinforcement cards are played even once the count has dropped below zero.
    int mustPlay = bot.CardsMustPlay;
    for (const CardInstance& card : bot.UnusedCards()) {
        if (card.CardID == CardType::Reinforcement.CardID) {
            turn.PlayReinforcementCard(card);
            --mustPlay;
        } else if (mustPlay > 0) {
            AILog::Log(TakePlayingTurnContainer::kLogArea, "Discarding card");
            turn.Book().Add<GameOrderDiscard>(bot.PlayerID, card.ID);
            --mustPlay;
        }
    }
}

void CommandersMovement(const Seat& bot, TakePlayingTurnContainer& turn) {
    const TerritoryList posts =
        Where(bot.OurTerritories(), [&](TerritoryIDType id) { return bot.HoldsOurCommander(id); });
    if (!bot.Settings.Commanders || posts.empty()) {
        return;
    }
    Assert::Fatal(posts.size() == 1, "More than one commander");
    const TerritoryIDType home = posts.front();

    TerritoryList options = Where(bot.NeighborsOf(home), [&](TerritoryIDType id) {
        return bot.Owns(id) || (!bot.ArmiesOn(id).Fogged() && bot.ArmiesOn(id).DefensePower() < 5);
    });
    // Staying is an option too, which also keeps the list from being empty, as HighestScoring
    // requires.
    options.push_back(home);
    const auto safety = [&](TerritoryIDType id) { return bot.DistanceFromEnemy(id); };
    // A home beside an enemy scores 1, so a neighbour of ours two steps from any enemy wins. Ties
    // are drawn at random, and the commander may therefore move between equally distant places.
    if (const TerritoryIDType refuge = Random(HighestScoring(options, safety)); refuge != home) {
        turn.AddAttack(home, refuge, bot.ArmiesOn(home).NumArmies());
    }
}

void ResolveTeamBonuses(const Seat& bot, TakePlayingTurnContainer& turn) {
    for (const SplitBonus& bonus :
         FindSplitBonuses(bot, [](const Armies& armies) { return armies.NumArmies() == 1; })) {
        // With the largest share ours, every takeover is tried. In a tie a coin toss decides
        // whether to try a single one, which turns 3 and 3 into 4 and 2.
        if (!bonus.IsTied) {
            for (const TerritoryIDType to : bonus.Takeovers) {
                TakeOver(bot, turn, to);
            }
        } else if (RandomUtility::RandomNumber(2) == 0) {
            TakeOver(bot, turn, Random(bonus.Takeovers));
        }
    }
}

void Expand(const Seat& bot, TakePlayingTurnContainer& turn, int minWeight) {
    // A budget for this pass alone, lowered by the need of each target in turn.
    int useArmies = turn.IncomeTracker().RemainingUndeployed();
    if (useArmies == 0) {
        return;
    }
    const auto weight = [&](TerritoryIDType id) { return ExpansionWeight(bot, id); };
    const TerritoryList targets = Where(Keys(bot.Standing.Territories), [&](TerritoryIDType id) {
        return bot.Territory(id).IsNeutral() && !bot.OurNeighborsOf(id).empty() && weight(id) > minWeight;
    });

    for (const TerritoryIDType target : OrderByDescending(targets, weight)) {
        if (!turn.Book().MovesInto(target).empty()) {
            continue;
        }
        const TerritoryList sources = bot.OurNeighborsOf(target);
        // There is a largest element to dereference, because targets without a neighbour of ours
        // were filtered out above.
        const TerritoryIDType source =
            *MaxSelectorOrDefault(sources, [&](TerritoryIDType id) { return turn.GetArmiesAvailable(id); });
        // A neutral without any defence would otherwise be attacked with 0 armies.
        const int attackWith = std::max(1, ArmiesToAttack(bot.ArmiesOn(target)));
        const int need = std::max(0, ArmiesToDeploy(turn, source, attackWith));
        // The first target beyond the budget ends the whole pass, even if a cheaper one follows.
        // What remains is left to the steps after this one.
        if (need > useArmies) {
            return;
        }
        useArmies -= need;
        if (need == 0 || turn.TryDeploy(source, need)) {
            turn.AddAttack(source, target, attackWith, /*attackTeammates=*/true);
        }
    }
}

void DefendAttack(const Seat& bot, TakePlayingTurnContainer& turn) {
    const std::vector<PossibleAttack> attacks = PossibleAttacks(bot);
    // With no enemy in reach nothing is spent here, and the income stays for later steps.
    if (attacks.empty()) {
        return;
    }
    const int incomeToUse = turn.IncomeTracker().RemainingUndeployed();
    // Of an odd income the defence gets the extra army: 7 splits into 3 for attack and 4 for
    // defence.
    int attackBudget = incomeToUse / 2;
    // An army at a time to a border drawn at random; a large defence a twentieth at a time, so that the draws are few
    // however many armies there are.
    const int defense = incomeToUse - attackBudget;
    // For 1001 armies a chunk is 50, which takes 20 full draws and one more for the last army.
    const int chunk = defense > kMostDefendersPlacedSingly ? defense / 20 : 1;
    for (int left = defense; left > 0;) {
        const int armies = std::min(left, chunk);
        turn.TryDeploy(Random(attacks).From, armies);
        // Counted down even if the deployment was refused, so the loop ends; refused armies stay
        // in the income.
        left -= armies;
    }

    for (const auto [from, to] : attacks) {
        const int attackWith = ArmiesToAttack(bot.ArmiesOn(to));
        const int need = std::max(0, ArmiesToDeploy(turn, from, attackWith));
        if (need > attackBudget) {
            // Save up for next turn.
            if (attackBudget > 0) {
                // The rest of the attack budget goes onto this border without a move. The loop
                // runs on with a budget of 0, and later attacks that need no deployment are still
                // made.
                turn.TryDeploy(from, std::exchange(attackBudget, 0));
            }
        } else if (need == 0 || turn.TryDeploy(from, need)) {
            attackBudget -= need;
            turn.AddAttack(from, to, attackWith);
        }
    }
}

void DeployRemainingLockedArmies(const Seat& bot, TakePlayingTurnContainer& turn) {
    for (const PlayerIncomeProgress& progress : turn.IncomeTracker().RestrictedBonusProgress()) {
        if (progress.Deployed < progress.TotalToDeploy) {
            // Armies tied to a bonus must land inside it. If 2 of 5 have been placed, the other 3
            // go together onto one random territory.
            turn.Deploy(Random(bot.TerritoriesOf(progress.Restriction)), progress.TotalToDeploy - progress.Deployed);
        }
    }
}

void DeployRemainingFreeArmies(const Seat& bot, TakePlayingTurnContainer& turn) {
    const int armies = turn.IncomeTracker().FreeArmiesUndeployed();
    if (armies != 0 && !bot.OurTerritories().empty()) {
        const TerritoryIDType anywhere = Random(bot.OurTerritories());
        // Out of time, the random territory is used as it is, which saves the search over the map.
        turn.Deploy(turn.IsOutOfTime() ? anywhere : SpotNearFront(bot, anywhere), armies);
    }
}

void MoveLandlockedUp(const Seat& bot, TakePlayingTurnContainer& turn) {
    const Stopwatch stopwatch;
    // Built once for all stacks, because its constructor copies the map's graph.
    BorderSearch search(bot, BorderSearch::Facing::Anyone);
    for (const TerritoryIDType from : bot.OurTerritories()) {
        const int armies = turn.GetArmiesAvailable(from);
        if (armies <= 1 || !bot.IsLandlocked(from)) {
            continue;
        }
        // Checked only for stacks that would need a search. When either limit is reached, the
        // remaining stacks stay where they are.
        if (turn.IsOutOfTime() || stopwatch.Elapsed() > TimeSpan::FromSeconds(1)) {
            return;
        }
        if (const auto to = search.MoveTowardsNearestBorder(from)) {
            turn.AddAttack(from, *to, armies, /*attackTeammates=*/false, AttackTransferEnum::Transfer);
        }
    }
}

void UtilizeSpareArmies(TakePlayingTurnContainer& turn) {
    for (const auto& [from, moves] : turn.Book().MovesBySource()) {
        if (const int available = turn.GetArmiesAvailable(from); available > 0) {
            // A source enters the table with its first move, so there is one to draw. The move
            // grows in place and nothing is added to the table, which keeps this loop valid.
            OrderBook::Reinforce(*Random(moves), available);
        }
    }
}

}  // namespace quorvel::Prod1
