#pragma once

#include <functional>

#include "shared/ai/bot.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {

using TerritoryList = std::vector<TerritoryIDType>;
using TerritorySet = HashSet<TerritoryIDType>;

/// A bot's view, with the questions that every bot asks of it: who is on whose side, and who holds what.
class Seat : public BotView {
public:
    explicit Seat(const BotView& view);

    const GamePlayer& Me() const { return Game.Players.at(PlayerID); }
    const PlayerIncome& BaseIncome() const { return Incomes.at(PlayerID); }

    bool IsTeammate(PlayerIDType playerID) const { return _teammates.contains(playerID); }
    bool IsTeammateOrUs(PlayerIDType playerID) const { return playerID == PlayerID || IsTeammate(playerID); }
    /// A player of the game, in any state, on another side. Neutrals and the fog are nobody's opponents.
    bool IsOpponent(PlayerIDType playerID) const;
    /// An opponent, or fog that may hide one.
    bool IsEnemy(PlayerIDType playerID) const;

    const TerritoryStanding& Territory(TerritoryIDType id) const { return Standing.Territories.at(id); }
    PlayerIDType OwnerOf(TerritoryIDType id) const { return Territory(id).OwnerPlayerID; }
    const Armies& ArmiesOn(TerritoryIDType id) const { return Territory(id).NumArmies; }
    bool Owns(TerritoryIDType id) const { return OwnerOf(id) == PlayerID; }
    bool IsFriendly(TerritoryIDType id) const { return IsTeammateOrUs(OwnerOf(id)); }
    bool HoldsOurCommander(TerritoryIDType id) const;

    auto NeighborsOf(TerritoryIDType id) const { return Keys(Map.Territories.at(id).ConnectedTo); }
    TerritoryList OurNeighborsOf(TerritoryIDType id) const;
    const std::vector<BonusIDType>& BonusesOf(TerritoryIDType id) const { return Map.Territories.at(id).PartOfBonuses; }
    const TerritoryList& TerritoriesOf(BonusIDType id) const { return Map.Bonuses.at(id).Territories; }
    int BonusValue(BonusIDType id) const { return Game.BonusValue(id); }

    /// In the standing's order.
    const TerritoryList& OurTerritories() const { return _ourTerritories; }
    /// Ours, next to one that is not.
    bool IsBorderTerritory(const GameStanding& standing, TerritoryIDType id) const;
    TerritoryList BorderTerritories() const;
    /// Our side holds everything around it.
    bool IsLandlocked(TerritoryIDType id) const;
    /// Steps to the nearest enemy, the largest `int` when there is none, and 0 outside our side's land.
    int DistanceFromEnemy(TerritoryIDType id) const;

    /// The team's cards that no teammate has played or discarded this turn.
    std::vector<CardInstance> UnusedCards() const;
    /// Bots leave the team's cards alone until its humans have had their choice.
    bool IsHumanTeammateStillDeciding() const;

    /// For the log: "Alaska (12)".
    std::string TerrString(TerritoryIDType id) const { return Map.Territories.at(id).ToString(); }

private:
    HashSet<PlayerIDType> _teammates;
    TerritoryList _ourTerritories;
};

/// Those that share the highest score, in their order. There must be at least one.
TerritoryList HighestScoring(const TerritoryList& options, const std::function<int(TerritoryIDType)>& score);

/// The cards that these orders play or discard.
HashSet<CardInstanceIDType> CardsUsedBy(const Dictionary<PlayerIDType, TeammateOrders>* teammatesOrders);

}  // namespace quorvel
