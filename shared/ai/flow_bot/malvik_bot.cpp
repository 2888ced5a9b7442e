#include "shared/ai/flow_bot/malvik_bot.hpp"

#include "shared/ai/ai_log.hpp"
#include "shared/ai/common/local_deployments.hpp"
#include "shared/ai/common/settings_advice.hpp"
#include "shared/ai/flow_bot/comparators/starting_territories.hpp"
#include "shared/ai/flow_bot/move/turn_planner.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings_base.hpp"

namespace quorvel::Malvik {
namespace {

constexpr std::string_view kBotArea = "Malvik";

/// The bot plays no cards. The last of its team to commit throws away those over the limit.
void CheckDiscard(const Seat& seat, OrderList& orders) {
    const auto isStillToCommit = [&](const GamePlayer* player) {
        return seat.IsTeammate(player->ID()) && !player->HasCommittedOrders;
    };
    if (std::ranges::any_of(seat.Game.PlayingPlayers(), isStillToCommit)) {
        return;
    }
    const std::vector<CardInstance> hand = seat.UnusedCards();
    for (const CardInstance& card : hand | std::views::take(std::max(0, seat.CardsMustPlay))) {
        AILog::Log("ChcekDiscard", "Discarding card {}", card.ID);
        orders.insert(orders.begin(), std::make_shared<GameOrderDiscard>(seat.PlayerID, card.ID));
    }
}

}  // namespace

std::vector<TerritoryIDType> MalvikBot::GetPicks(const BotView& view) {
    const Seat seat(view);
    const BotMap map(seat);
    TerritoryList picks = RankStartingTerritories(seat, map);
    AILog::Log(kBotArea, "Picking {} territories: ", picks.size());
    for (const TerritoryIDType id : picks) {
        AILog::Log(kBotArea, " - {}", map.Territories.at(id).ToString());
    }
    return picks;
}

OrderList MalvikBot::GetOrders(const BotView& view) {
    const Seat seat(view);
    TurnInformation turn(seat, _opponents);
    const Deployments deployments = GetPlaceArmiesMoves(turn);
    const std::vector<BotOrderAttackTransfer> moves = GetAttackTransferMoves(turn, deployments);

    AILog::Log(kBotArea, "Final {} orders: ", deployments.size() + moves.size());
    OrderList orders;
    for (const auto& [id, armies] : deployments) {
        AILog::Log(kBotArea, " - Deploy {} armies on {}", armies, seat.TerrString(id));
        orders.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, armies, id));
    }
    for (const auto& [from, to, armies] : moves) {
        AILog::Log(kBotArea, " - Attack/transfer from {} ({}) to {} ({}) armies={}", from->Name, from->ID, to->Name,
                   to->ID, armies);
        orders.push_back(std::make_shared<GameOrderAttackTransfer>(seat.PlayerID, from->ID, to->ID,
                                                                   AttackTransferEnum::AttackTransfer,
                                                                   /*byPercent=*/false, Armies(armies)));
    }
    CheckDiscard(seat, orders);
    KeepDeploymentsLocal(view, orders);
    return orders;
}

bool MalvikBot::SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const {
    return SettingsAdvice(settings)
        .Warn(settings.CommerceGame(), SettingsAdvice::kNoCommerce)
        .Warn(settings.LocalDeployments, "This bot does not support Local Deployments")
        .Warn(!settings.OneArmyStandsGuard, "This bot does not support games without One Army Stands Guard")
        .Verdict(whyNot);
}

bool MalvikBot::RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const {
    return SettingsAdvice(settings)
        .IgnoresNoSplit()
        .Warn(settings.Commanders, "This bot does not understand Commanders and won't move or attack with them.")
        .IgnoresMultiAttack()
        .CannotPlay({CardType::Blockade, CardType::Bomb, CardType::Diplomacy, CardType::EmergencyBlockade,
                     CardType::Sanctions, CardType::Reinforcement, CardType::OrderPriority, CardType::OrderDelay,
                     CardType::Airlift, CardType::Gift, CardType::Reconnaissance, CardType::Spy,
                     CardType::Surveillance})
        .Verdict(whyNot);
}

}  // namespace quorvel::Malvik
