#include "shared/ai/production/bot_main.hpp"

#include "shared/ai/common/settings_advice.hpp"
#include "shared/ai/production/defend_attack.hpp"
#include "shared/ai/production/finishing.hpp"
#include "shared/ai/production/multi_attack_expand.hpp"
#include "shared/ai/production/pick_territories.hpp"
#include "shared/ai/production/stages.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_settings_base.hpp"

namespace quorvel::Prod {
namespace {

std::unique_ptr<Expand> CreateExpansion(const BotState& bot, OrdersManager& orders) {
    if (bot.Settings.MultiAttack) {
        return std::make_unique<MultiAttackExpand>(bot, orders);
    }
    return std::make_unique<ExpandNormal>(bot, orders);
}

}  // namespace

std::vector<TerritoryIDType> BotMain::GetPicks(const BotView& view) {
    return MakePicks(BotState(view, _useRandomness));
}

OrderList BotMain::GetOrders(const BotView& view) {
    const BotState bot(view, _useRandomness);
    OrdersManager orders(bot);
    const PlayerIncomeTracker& income = orders.IncomeTracker();

    // These two weigh their targets on the position as it stands, before any order exists.
    const std::unique_ptr<Expand> expand = CreateExpansion(bot, orders);
    DefendAttack defendAttack(bot, orders);

    PlayCards(bot, orders);
    MoveSpecialUnits(bot, orders);
    ResolveTeamBonuses(bot, orders);
    expand->Go(income.RemainingUndeployed(), Expand::Targets::HighlyWeighted);
    defendAttack.Go(income.RemainingUndeployed());
    BuildCities(bot, orders);
    expand->Go(income.RemainingUndeployed(), Expand::Targets::All);
    DeployRemaining(bot, orders, defendAttack.WeightedMoves(), *expand);
    MoveLandlockedUp(bot, orders);
    UtilizeSpareArmies(bot, orders);

    Assert::Fatal(bot.Settings.CommerceGame() || income.FullyDeployed(), "Not fully deployed");
    return orders.Book().Orders();
}

std::string BotMain::Name() const {
    return _useRandomness ? "Prod 2.0 with randomness" : "Prod 2.0";
}

std::string BotMain::Description() const {
    std::string description = "Version 2.0 of Quorvel's production AI.";
    if (_useRandomness) {
        description +=
            " This bot allows randomness to influence its actions to keep it from being predictable.  This is the same "
            "AI that powers the AIs in the single-player campaign and in multi-player games";
    }
    return description;
}

bool BotMain::SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const {
    return SettingsAdvice(settings).Verdict(whyNot);
}

bool BotMain::RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const {
    return SettingsAdvice(settings)
        .IgnoresNoSplit()
        .CannotPlay({CardType::OrderPriority, CardType::OrderDelay, CardType::Airlift, CardType::Gift,
                     CardType::Reconnaissance, CardType::Spy, CardType::Surveillance})
        .Verdict(whyNot);
}

}  // namespace quorvel::Prod
