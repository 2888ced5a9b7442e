#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/orders/teammate_orders.hpp"

namespace quorvel {

class GameSettingsBase;
struct MapDetails;

/// All that one seat knows when it has to decide. It borrows from the caller, for the length of that one decision.
struct BotView {
    /// Its id, all its seats whatever their state, and the number of turns played.
    const GameZk& Game;
    const GameSettings& Settings;
    const MapDetails& Map;
    PlayerIDType PlayerID;

    /// The latest standing, as this seat sees it; the distribution standing while there is none.
    const GameStanding& Standing;
    // Each of these is null when the game has none.
    const GameStanding* DistributionStanding = nullptr;
    const GameStanding* PreviousTurnStanding = nullptr;
    const OrderList* PreviousTurn = nullptr;
    const Dictionary<PlayerIDType, TeammateOrders>* TeammatesOrders = nullptr;

    /// Of every playing player, as far as `Standing` shows.
    Dictionary<PlayerIDType, PlayerIncome> Incomes;
    /// The team's whole cards, those that teammates have already used this turn included.
    std::vector<CardInstance> Cards;
    /// How many must be played or discarded to get down to the limit.
    int CardsMustPlay = 0;

    /// The clock of the time budget. All the bots of a turn share it, so it may not start at zero.
    Stopwatch Timer;
    /// How a single-player level steers its bots.
    std::span<const std::string> Directives;
};

/// A computer player. Each is asked one question and then dropped: nothing carries over between decisions.
class ISendrakAI {
public:
    virtual ~ISendrakAI() = default;

    /// The starting territories, the most wanted first.
    virtual std::vector<TerritoryIDType> GetPicks(const BotView& view) = 0;
    virtual OrderList GetOrders(const BotView& view) = 0;

    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
    /// False, with the reason in `whyNot`, when the bot cannot play under these rules.
    virtual bool SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const = 0;
    /// False, with the reasons in `whyNot`, when it can but plays some of them poorly.
    virtual bool RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const = 0;
};

}  // namespace quorvel
