#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/model/orders/game_order.hpp"

// The orders that put something on the map: armies, cities, and a claim to a starting territory.

namespace quorvel {

/// Places armies from the player's income on one of the player's territories.
class GameOrderDeploy final : public ListedOrder<GameOrderDeploy> {
public:
    static constexpr OrderKind kKind = OrderKind::Deploy;

    int NumArmies = 0;
    TerritoryIDType DeployOn;
    /// Costs nothing in a commerce game. Only mods may issue such an order.
    bool Free = false;

    GameOrderDeploy() : ListedOrder(kKind) {}
    GameOrderDeploy(PlayerIDType playerID, int numArmies, TerritoryIDType deployOn, bool free = false)
        : ListedOrder(kKind, playerID), NumArmies(numArmies), DeployOn(deployOn), Free(free) {}

    bool CanHaveCost() const override { return !Free; }
    int Cost(ResourceType resource, const GameSettings& settings, int armiesDeployedSoFarThisTurn,
             const GameStanding& standing) const override;

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) {
        io("DeployOn", DeployOn, Xml("do"));
        io("Free", Free, Xml("f"), XmlOr(false));
        io("NumArmies", NumArmies, Xml("a"));
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

/// Buys cities in a commerce game. Each costs one gold more than the one before it on the same territory.
class GameOrderPurchase final : public ListedOrder<GameOrderPurchase> {
public:
    static constexpr OrderKind kKind = OrderKind::Purchase;

    Dictionary<TerritoryIDType, int> BuildCities;

    explicit GameOrderPurchase(PlayerIDType playerID = {}, Dictionary<TerritoryIDType, int> buildCities = {})
        : ListedOrder(kKind, playerID), BuildCities(std::move(buildCities)) {}
    GameOrderPurchase(PlayerIDType playerID, TerritoryIDType territoryID, int numCities)
        : GameOrderPurchase(playerID, {{territoryID, numCities}}) {}

    bool CanHaveCost() const override { return true; }
    int Cost(ResourceType resource, const GameSettings& settings, int armiesDeployedSoFarThisTurn,
             const GameStanding& standing) const override;

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) { io("BuildCities", BuildCities, InAnyOrder); }

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

/// A pick of a starting territory, shaped as an order so that it can stand in the orders list. Picks are sent and
/// stored as plain territory IDs: this cannot be serialized or applied.
class GameOrderPick final : public ListedOrder<GameOrderPick> {
public:
    static constexpr OrderKind kKind = OrderKind::Pick;

    TerritoryIDType TerritoryID;
    /// The player's first choice is 0.
    int PickIndex = 0;

    GameOrderPick() : ListedOrder(kKind) {}
    GameOrderPick(PlayerIDType playerID, TerritoryIDType territoryID, int pickIndex)
        : ListedOrder(kKind, playerID), TerritoryID(territoryID), PickIndex(pickIndex) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;
    /// Refuses: a pick has no binary form.
    void Fields(BinaryIO& io) override;

    /// What equality compares.
    void OwnFields(auto& io) {
        io("PickIndex", PickIndex);
        io("TerritoryID", TerritoryID);
    }

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
    /// Refuses: a pick has no XML form.
    void DoSerializeGameOrder(SerializeHelper h) override;
};

}  // namespace quorvel
