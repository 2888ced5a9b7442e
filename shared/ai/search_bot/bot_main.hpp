#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/ai/bot.hpp"
#include "shared/ai/search_bot/cards/cards_handler.hpp"
#include "shared/ai/search_bot/map/bot_map.hpp"
#include "shared/ai/search_bot/strategy/moves_calculator.hpp"
#include "shared/ai/search_bot/strategy/moves_scheduler.hpp"

namespace quorvel {
class GamePlayer;
class GameSettings;
struct MapDetails;
}  // namespace quorvel

namespace quorvel::Veduridevev {

/// The search bot. A fixed sequence of tasks turns its picture of the map into deployments, attacks, transfers and
/// card plays; a scheduler puts them in order. Every part reaches the shared state through this hub.
class BotMain final : public ISendrakAI {
public:
    BotMain();

    std::vector<TerritoryIDType> GetPicks(const BotView& view) override;
    OrderList GetOrders(const BotView& view) override;

    std::string Name() const override { return "Veduridevev"; }
    std::string Description() const override { return "Bot written for an AI competition"; }
    bool SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const override;
    bool RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const override;

    /// Takes in the view: maps, incomes, cards. Both `GetPicks` and `GetOrders` start with it.
    void Init(const BotView& view);

    // The state of one decision.
    MapPtr WorkingMap;
    MapPtr ExpansionMap;
    const GameStanding* DistributionStanding = nullptr;
    const OrderList* PrevTurn = nullptr;
    Dictionary<PlayerIDType, PlayerIncome> PlayerIncomes;
    /// -1 while territories are picked, 0 in the first turn.
    int NumberOfTurns = -1;
    CardsHandler Cards_;
    HistoryTracker History;
    MovesScheduler MovesScheduler2;
    MovesCalculator Calculator;
    const GameSettings* Settings = nullptr;
    std::vector<CardInstance> Cards;
    int CardsMustPlay = 0;
    const Dictionary<PlayerIDType, GamePlayer>* Players = nullptr;
    const GamePlayer* Me = nullptr;
    HashSet<CardInstanceIDType> CardsPlayedByTeammates;
    MapPtr VisibleMap;
    MapPtr LastVisibleMapX;
    const MapDetails* Map = nullptr;

    bool IsTeammate(PlayerIDType playerID) const;
    bool IsTeammateOrUs(PlayerIDType playerID) const;
    /// Asked for nearly every neighbour of every territory in each pass over the map, so kept inline.
    bool IsOpponent(PlayerIDType playerID) const {
        if (!_opponentByID.empty()) {
            const auto raw = playerID.GetValue();
            return raw >= 0 && static_cast<std::size_t>(raw) < _opponentByID.size() &&
                   _opponentByID[static_cast<std::size_t>(raw)] != 0;
        }
        return playerID != _myID && std::ranges::binary_search(_sortedOpponents, playerID);
    }
    /// In the order of `Players`.
    const std::vector<PlayerIDType>& Opponents() const { return _opponents; }
    PlayerIDType MyID() const { return _myID; }
    PlayerIncome& MyIncome();
    int GetGuessedOpponentIncome(PlayerIDType opponentID, const BotMap& mapToUse) const;

    /// While it lives, each guessed income on the visible map is worked out once. For a stretch of the decision in
    /// which no owner of the visible map changes, such as scheduling the moves.
    class RememberedIncomes {
    public:
        explicit RememberedIncomes(const BotMain& state) : _state(state) { _state._visibleIncomes.emplace(); }
        ~RememberedIncomes() { _state._visibleIncomes.reset(); }
        RememberedIncomes(const RememberedIncomes&) = delete;
        RememberedIncomes& operator=(const RememberedIncomes&) = delete;

    private:
        const BotMain& _state;
    };
    int MustStandGuardOneOrZero() const;

    /// Replacing a map leaves the records of the old one alive for the rest of the decision, since moves and tasks
    /// may still point at them.
    void ReplaceWorkingMap(MapPtr map);
    void ReplaceExpansionMap(MapPtr map);

private:
    std::vector<MapPtr> _retiredMaps;
    /// The seat's id and `Opponents()`, as `Init` found them.
    PlayerIDType _myID{};
    std::vector<PlayerIDType> _opponents;
    /// The same, in the order of their ids.
    std::vector<PlayerIDType> _sortedOpponents;
    /// Whether the player of each id from 0 up to the greatest opponent's is an opponent, where the ids are small
    /// enough for a table; it is empty otherwise, and `_sortedOpponents` answers.
    std::vector<std::uint8_t> _opponentByID;
    mutable std::optional<Dictionary<PlayerIDType, int>> _visibleIncomes;
};

}  // namespace quorvel::Veduridevev
