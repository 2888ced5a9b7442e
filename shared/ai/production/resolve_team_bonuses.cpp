/*
 * Orders attacks on teammates to bring a split bonus under one owner. For each split that
 * FindSplitBonuses reports, a clear case goes for every listed territory, while a tie goes for at
 * most one, on the toss of a coin.
 */
#include "shared/ai/common/split_bonuses.hpp"
#include "shared/ai/production/stages.hpp"

namespace quorvel::Prod {
namespace {

/// The lead-in says why, for the log.
void TakeOver(const BotState& bot, OrdersManager& orders, TerritoryIDType to, std::string_view leadIn) {
    // front() needs at least one territory of ours next to the target.
    const TerritoryIDType from = bot.OurNeighborsOf(to).front();
    const int armies = bot.ArmiesToTake(bot.ArmiesOn(to));
    // The attack is ordered only if its armies could be deployed first, so a failed deployment
    // leaves no attack behind.
    if (orders.TryDeploy(from, armies)) {
        AILog::Log("ResolveTeamBonuses", "{} from {} to {} with {}", leadIn, bot.TerrString(from), bot.TerrString(to),
                   armies);
        orders.AddAttack(from, to, armies, {.Kind = AttackTransferEnum::Attack, .AttackTeammates = true});
    }
}

}  // namespace

void ResolveTeamBonuses(const BotState& bot, OrdersManager& orders) {
    const auto isQuiet = [&](const Armies& armies) { return armies == Armies(bot.Guard()); };
    for (const SplitBonus& bonus : FindSplitBonuses(bot, isQuiet)) {
        const std::string name = bot.BonusString(bonus.ID);
        if (!bonus.IsTied) {
            for (const TerritoryIDType to : bonus.Takeovers) {
                TakeOver(bot, orders, to, fmt::format("Detected we should take bonus {}, so we're attacking", name));
            }
        } else if (RandomUtility::RandomNumber(2) == 0) {
            // Both variants toss the coin: two bots that always attacked would swap territories for ever.
            TakeOver(bot, orders, bot.Choose(bonus.Takeovers),
                     fmt::format(
                         "Detected a split bonus {}, and we're attempting to break the split by doing a small attack",
                         name));
        }
    }
}

}  // namespace quorvel::Prod
