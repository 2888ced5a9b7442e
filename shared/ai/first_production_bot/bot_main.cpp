/*
 * Runs the bot's turn as a fixed sequence of steps that share one turn container, and picks its
 * starting territories as a cluster around a random seed. Each step spends from the income that
 * earlier ones left, so their order sets the priorities. It also tells which game settings the bot
 * refuses and which it merely advises against.
 */
#include "shared/ai/first_production_bot/bot_main.hpp"

#include <limits>

#include "shared/ai/ai_log.hpp"
#include "shared/ai/common/picking.hpp"
#include "shared/ai/common/settings_advice.hpp"
#include "shared/ai/first_production_bot/steps.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_settings_base.hpp"

namespace quorvel::Prod1 {
namespace {

/// Neutrals that weigh no more than this are taken only with what the front leaves over.
constexpr int kWorthwhileWeight = -500;

}  // namespace

std::vector<TerritoryIDType> BotMain::GetPicks(const BotView& view) {
    const Seat bot(view);
    if (const auto scenario = Picking::ScenarioTerritories(bot)) {
        // All of the scenario's territories are returned in random order, without a cap on their
        // number.
        return RandomUtility::OrderByRandom(*scenario);
    }
    const TerritoryList available = Picking::Available(bot.Standing);
    const int maxPicks = Picking::MaxPicks(bot);
    return Picking::TopUp(Picking::ClusterOut(RandomUtility::Random(available), bot.Standing, bot.Map, maxPicks),
                          available, maxPicks);
}

OrderList BotMain::GetOrders(const BotView& view) {
    const Seat bot(view);
    TakePlayingTurnContainer turn(bot);
    AILog::Log(TakePlayingTurnContainer::kLogArea, "Building orders.  Income={}", turn.IncomeTracker().ToString());

    PlayCards(bot, turn);
    CommandersMovement(bot, turn);
    ResolveTeamBonuses(bot, turn);
    // Valuable neutrals come before the front. The second call lowers the bar to the smallest int
    // and spends what DefendAttack left; targets that already have a move are passed over.
    Expand(bot, turn, kWorthwhileWeight);
    DefendAttack(bot, turn);
    Expand(bot, turn, std::numeric_limits<int>::min());
    // These two calls place what no earlier step wanted, first the armies tied to a bonus and then
    // the free ones. Without them the check for full deployment below could fail.
    DeployRemainingLockedArmies(bot, turn);
    DeployRemainingFreeArmies(bot, turn);
    MoveLandlockedUp(bot, turn);
    // Comes last because it only enlarges moves that the steps before it have planned.
    UtilizeSpareArmies(turn);

    Assert::Fatal(turn.IncomeTracker().FullyDeployed(), "Not fully deployed");
    return turn.Book().Orders();
}

bool BotMain::SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const {
    whyNot = settings.CommerceGame() ? SettingsAdvice::kNoCommerce : "";
    return whyNot.empty();
}

bool BotMain::RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const {
    // Reinforcement is absent from this list because PlayCards does play it.
    return SettingsAdvice(settings)
        .IgnoresMultiAttack()
        .CannotPlay({CardType::Blockade, CardType::Bomb, CardType::Diplomacy, CardType::EmergencyBlockade,
                     CardType::Sanctions, CardType::OrderPriority, CardType::OrderDelay, CardType::Airlift,
                     CardType::Gift, CardType::Reconnaissance, CardType::Spy, CardType::Surveillance})
        .Verdict(whyNot);
}

}  // namespace quorvel::Prod1
