#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/units/armies.hpp"

namespace quorvel {
class GameStanding;
struct TerritoryDetails;
struct BonusDetails;
}  // namespace quorvel

namespace quorvel::Veduridevev {

class BotMain;
class BotMap;
class BotBonus;
struct BotOrderDeploy;
struct BotOrderAttackTransfer;
using DeployPtr = std::shared_ptr<BotOrderDeploy>;
using MovePtr = std::shared_ptr<BotOrderAttackTransfer>;

/// Which of the assumed deployments counts: the opponents' on their own territories, the bot's on its own.
enum class DeploymentType { Null = 0, Normal = 1, Conservative = 2 };

class BotTerritory;
using TerritoryRefs = std::vector<BotTerritory*>;
using BonusRefs = std::vector<BotBonus*>;

/// A territory as the bot believes it to be on one of its maps, with what it has planned there so far.
class BotTerritory {
public:
    BotTerritory(BotMap& parent, TerritoryIDType id, PlayerIDType playerID, quorvel::Armies armies);
    BotTerritory(const BotTerritory&) = delete;
    BotTerritory& operator=(const BotTerritory&) = delete;

    BotMap* Parent;
    TerritoryIDType ID;
    /// Where the territory stands in its map's list, which is the map's order.
    std::size_t Position = 0;
    /// Before this turn's orders.
    quorvel::Armies Armies;
    PlayerIDType OwnerPlayerID;
    std::vector<DeployPtr> Deployment;
    std::vector<DeployPtr> NullDeployment;
    std::vector<DeployPtr> ConservativeDeployment;
    std::vector<MovePtr> OutgoingMoves;
    std::vector<MovePtr> IncomingMoves;

    int DistanceToBorder = 0;
    int DistanceToUnimportantSpot = 0;
    int DistanceToImportantSpot = 0;
    int DistanceToHighlyImportantSpot = 0;
    int DirectDistanceToOpponentBorder = 0;
    int DistanceToOpponentBorder = 0;
    int DistanceToImportantOpponentBorder = 0;
    /// -1 while there is no such bonus.
    int DistanceToOpponentBonus = -1;
    int DistanceToOwnBonus = -1;

    int ExpansionTerritoryValue = 0;
    int AttackTerritoryValue = 0;
    int DefenceTerritoryValue = 0;
    int FlankingTerritoryValue = 0;

    /// Nothing sets these yet; a blocked territory has no idle armies, and a heuristic owner is a guess.
    bool IsTerritoryBlocked = false;
    bool IsOwnershipHeuristic = false;

    BotMain& BotState() const;
    const TerritoryDetails& Details() const;
    /// Of this territory's own map, in the map's order of connections.
    const TerritoryRefs& Neighbors() const { return _neighbors; }
    const BonusRefs& Bonuses() const { return _bonuses; }

    bool IsOwned() const;
    bool IsOpponent() const;
    bool IsNeutral() const;
    TerritoryRefs GetOwnedNeighbors() const;
    TerritoryRefs GetNonOwnedNeighbors() const;
    TerritoryRefs GetOpponentNeighbors() const;
    bool HasOpponentNeighbor() const;
    bool HasOwnedNeighbor() const;
    /// Ours, or next to ours.
    bool IsVisible() const;
    TerritoryRefs GetNeighborsWithinSameBonus() const;
    int GetAmountOfBordersToOwnBonus() const;
    int GetAmountOfBordersToOpponentBonus() const;

    std::vector<DeployPtr>& GetDeployment(DeploymentType type);
    const std::vector<DeployPtr>& GetDeployment(DeploymentType type) const;
    int GetTotalDeployment(DeploymentType type) const;
    std::vector<MovePtr> GetExpansionMoves() const;

    quorvel::Armies GetArmiesAfterDeployment(DeploymentType type) const;
    quorvel::Armies GetArmiesAfterDeploymentAndIncomingMoves() const;
    quorvel::Armies GetIncomingArmies() const;
    quorvel::Armies GetArmiesAfterDeploymentAndIncomingAttacks(DeploymentType type) const;
    quorvel::Armies GetIdleArmies() const;

    /// Defenders that an attack of so many kills, by the game's kill rates. This bot rounds these kill estimates to
    /// the nearest whole number with halves to the even one, not away from zero as the game does without luck: the
    /// bot's choices of moves rest on these estimates, and the game's rounding would give 11 kills where this bot
    /// counts 10 (15 armies at 0.7).
    int getOwnKills(int ownAttackingArmies, int opponentDefendingArmies) const;
    /// The smallest attack that is expected to kill them all, by the same rounding, so that every attack the bot sends
    /// to break a territory is one that its own kill estimate says breaks it.
    int getNeededBreakArmies(int opponentDefendingArmies) const;

    std::string ToString() const;

private:
    friend class BotMap;
    TerritoryRefs _neighbors;
    BonusRefs _bonuses;
};

/// A bonus on one of the bot's maps, with the values that the evaluators give it.
class BotBonus {
public:
    BotBonus(BotMap& parent, BonusIDType id) : Parent(&parent), ID(id) {}
    BotBonus(const BotBonus&) = delete;
    BotBonus& operator=(const BotBonus&) = delete;

    BotMap* Parent;
    BonusIDType ID;
    /// Where the bonus stands in its map's list, which is the map's order.
    std::size_t Position = 0;
    int AttackValue = 0;
    int TakeOverValue = 0;
    int PreventTakeOverValue = 0;
    std::optional<PlayerIDType> PreventTakeOverOpponent;
    /// 1 when worth expanding into.
    int ExpansionValueCategory = 0;
    int DefenseValue = 0;
    /// 0 until computed.
    double ExpansionValue = 0;

    BotMain& BotState() const;
    const BonusDetails& Details() const;
    /// The reward in this game, overrides included.
    int Amount() const;
    int GetExpansionValue();
    void SetMyExpansionValueHeuristic();
    std::string ToString() const;

    /// Each once, in the order of the map details.
    const TerritoryRefs& Territories() const { return _territories; }
    bool Contains(const BotTerritory& territory) const;
    /// Neutral or fogged.
    TerritoryRefs NeutralTerritories() const;
    TerritoryRefs GetOwnedTerritories() const;
    TerritoryRefs GetNotOwnedTerritories() const;
    TerritoryRefs GetOpponentTerritories() const;
    TerritoryRefs GetVisibleOpponentTerritories() const { return GetOpponentTerritories(); }
    TerritoryRefs GetVisibleNeutralTerritories() const;
    TerritoryRefs GetOwnedTerritoriesBorderingOpponent() const;
    TerritoryRefs GetOwnedTerritoriesBorderingNeighborsOwnedByOpponent() const {
        return GetOwnedTerritoriesBorderingOpponent();
    }
    TerritoryRefs GetOwnedTerritoriesAndNeighbors() const;
    TerritoryRefs GetOwnedNeighborTerritories() const;
    /// A territory that borders several of the bonus's is listed once for each.
    TerritoryRefs GetOpponentNeighbors() const;
    BonusRefs GetNeighborBonuses() const;
    quorvel::Armies NeutralArmies() const;

    bool IsOwnedByMyself() const;
    bool IsOwnedByOpponent(PlayerIDType opponentID) const;
    bool IsOwnedByAnyOpponent() const;
    bool ContainsOpponentPresence() const;
    bool ContainsTeammatePresence() const;
    bool AreAllTerritoriesVisible() const;
    bool CanTakeOver() const;
    bool CanOpponentTakeOver() const;

private:
    friend class BotMap;
    TerritoryRefs _territories;
    /// The settings and the map stay as they are for the whole decision.
    mutable std::optional<int> _amount;
};

/// The bot's picture of the whole map. Its records point at one another and at their map, so a map is never copied
/// as a value: `GetMapCopy` makes a new one.
class BotMap {
public:
    /// One record for every territory and bonus of the map details, unowned and empty.
    static std::shared_ptr<BotMap> CreateSkeleton(BotMain& state);
    explicit BotMap(BotMain& state) : BotState(&state) {}
    BotMap(const BotMap&) = delete;
    BotMap& operator=(const BotMap&) = delete;

    BotMain* BotState;

    std::shared_ptr<BotMap> GetMapCopy() const;
    /// A copy of the state's visible map with the owners and armies of the standing.
    static std::shared_ptr<BotMap> FromStanding(BotMain& state, const GameStanding* stand);

    BotTerritory& Territory(TerritoryIDType id) const {
        // A map that numbers its territories 1, 2, 3 in order holds territory n at position n - 1.
        const auto at = static_cast<std::size_t>(id.GetValue()) - 1;
        if (at < _territoryRefs.size() && _territoryRefs[at]->ID == id) {
            return *_territoryRefs[at];
        }
        return *_territoryByID.at(id);
    }
    BotTerritory* FindTerritory(TerritoryIDType id) const;
    BotBonus& Bonus(BonusIDType id) const { return *_bonusByID.at(id); }
    /// In the order of the map details.
    const TerritoryRefs& Territories() const { return _territoryRefs; }
    const BonusRefs& Bonuses() const { return _bonusRefs; }

    TerritoryRefs GetOwnedTerritories() const;
    TerritoryRefs AllOpponentTerritories() const;
    TerritoryRefs OpponentTerritories(PlayerIDType opponentID) const;
    TerritoryRefs GetNeutralTerritories() const;
    TerritoryRefs GetVisibleNeutralTerritories() const;
    TerritoryRefs GetBorderTerritories() const;
    TerritoryRefs GetOpponentBorderingTerritories() const;
    TerritoryRefs GetNonOpponentBorderingBorderTerritories() const;
    TerritoryRefs CopyTerritories(const TerritoryRefs& otherMapTerritories) const;

    /// Nearest the border first; equals keep their order.
    static TerritoryRefs SortTerritoriesDistanceToBorder(const TerritoryRefs& inTerritories);
    /// Most idle attack power first, then the higher defence value.
    static TerritoryRefs GetOrderedListOfTerritoriesByIdleArmies(const TerritoryRefs& terrs);

private:
    void AddTerritory(TerritoryIDType id, PlayerIDType owner, const Armies& armies);
    void AddBonus(BonusIDType id);
    /// Fills the neighbour and bonus lists, once every record exists.
    void Link();

    std::vector<std::unique_ptr<BotTerritory>> _territories;
    std::vector<std::unique_ptr<BotBonus>> _bonuses;
    TerritoryRefs _territoryRefs;
    BonusRefs _bonusRefs;
    Dictionary<TerritoryIDType, BotTerritory*> _territoryByID;
    Dictionary<BonusIDType, BotBonus*> _bonusByID;
};

using MapPtr = std::shared_ptr<BotMap>;

/// Highest key first. Equal keys keep their order, as the bot's selection sorts leave them: a later item is chosen
/// only when its key is strictly greater. Each key is worked out once.
template <class T, class Key>
std::vector<T> SelectionSort(const std::vector<T>& items, Key key) {
    using K = decltype(key(items.front()));
    std::vector<std::pair<K, std::size_t>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        keyed.emplace_back(key(items[i]), i);
    }
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& entry : keyed) {
        sorted.push_back(items[entry.second]);
    }
    return sorted;
}

/// The territories of a list that pass a test, in the list's order.
template <class Test>
TerritoryRefs Where(const TerritoryRefs& territories, Test test) {
    TerritoryRefs kept;
    for (BotTerritory* territory : territories) {
        if (test(*territory)) {
            kept.push_back(territory);
        }
    }
    return kept;
}

}  // namespace quorvel::Veduridevev
