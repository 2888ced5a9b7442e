#include "shared/ai/first_production_bot/take_playing_turn.hpp"

#include "shared/ai/ai_log.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod1 {

TakePlayingTurnContainer::TakePlayingTurnContainer(const Seat& bot)
    : _bot(bot), _book(bot), _income(bot.BaseIncome()), _incomeTracker(_income, bot.Map) {}

int TakePlayingTurnContainer::GetArmiesAvailable(TerritoryIDType id) const {
    Assert::Fatal(_bot.Owns(id));
    return _book.ArmiesLeftOn(id);
}

bool TakePlayingTurnContainer::TryDeploy(TerritoryIDType id, int armies) {
    Assert::Fatal(_bot.Owns(id) && armies > 0);
    if (!_incomeTracker.TryRecordUsedArmies(id, armies)) {
        return false;
    }
    AILog::Log(kLogArea, "Deploying {} on {}", armies, id);
    _book.AddDeployment(id, armies);
    return true;
}

void TakePlayingTurnContainer::Deploy(TerritoryIDType id, int armies) {
    if (!TryDeploy(id, armies)) {
        throw std::runtime_error(
            fmt::format("Deploy failed.  GameID={}, Territory={}, armies={}, us={}, Income={}, IncomeTrakcer={}",
                        _bot.Game.ID, id, armies, _bot.PlayerID, _income.ToString(), _incomeTracker.ToString()));
    }
}

void TakePlayingTurnContainer::AddAttack(TerritoryIDType from, TerritoryIDType to, int numArmies, bool attackTeammates,
                                         AttackTransferEnum kind) {
    if (OrderBook::Move* planned = _book.FindMove(from, to)) {
        OrderBook::Reinforce(*planned, numArmies);
        return;
    }
    AILog::Log(kLogArea, "Attacking from {} to {}", from, to);
    _book.AddMove({_bot.PlayerID, from, to, AllowedKindOfMove(kind, _bot.Settings), /*byPercent=*/false,
                   Armies(numArmies, _book.UnitsLeftOn(from)), attackTeammates});
}

void TakePlayingTurnContainer::PlayReinforcementCard(const CardInstance& card) {
    AILog::Log(kLogArea, "Playing reinforcement card");
    _book.Add<GameOrderPlayCardReinforcement>(card.ID, _bot.PlayerID);
    _income.FreeArmies = SaturatingAdd(_income.FreeArmies, card.Armies.value());
    _incomeTracker.SupplyIncome(_income);
}

}  // namespace quorvel::Prod1
