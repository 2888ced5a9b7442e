#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/standing/territory_modification.hpp"

// The orders that come from the game, its bosses and its mods. Events have a header of their own.

namespace quorvel {

/// Records that a player left the game, or that an AI took over the seat or handed it back.
class GameOrderStateTransition final : public ListedOrder<GameOrderStateTransition> {
public:
    static constexpr OrderKind kKind = OrderKind::StateTransition;

    GamePlayerState NewState{};
    /// The seat keeps its territories, and an AI plays it from now on.
    bool TurningIntoAI = false;
    /// The human takes the seat back. Goes with the state `Playing`.
    bool TakingOverForAI = false;

    GameOrderStateTransition() : ListedOrder(kKind) {}
    GameOrderStateTransition(PlayerIDType playerID, GamePlayerState newState, bool turningIntoAI = false,
                             bool takingOverForAI = false)
        : ListedOrder(kKind, playerID),
          NewState(newState),
          TurningIntoAI(turningIntoAI),
          TakingOverForAI(takingOverForAI) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) {
        io("NewState", NewState);
        io("TakingOverForAI", TakingOverForAI, Xml("TakingFromAI"), XmlOr(false));
        io("TurningIntoAI", TurningIntoAI, Xml("IntoAI"));
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

/// Something that a boss does of its own accord. The player is the boss's owner.
class GameOrderBossEvent final : public ListedOrder<GameOrderBossEvent> {
public:
    static constexpr OrderKind kKind = OrderKind::BossEvent;

    Guid SpecialUnitID;
    /// Which boss acts: 2 grows, 3 clones itself, 4 spawns armies.
    int BossIndex = 0;
    std::vector<TerritoryModification> ModifyTerritories;

    GameOrderBossEvent() : ListedOrder(kKind) {}
    GameOrderBossEvent(PlayerIDType playerID, Guid specialUnitID, int bossIndex)
        : ListedOrder(kKind, playerID), SpecialUnitID(specialUnitID), BossIndex(bossIndex) {}

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) {
        io("BossIndex", BossIndex);
        io("ModifyTerritories", ModifyTerritories, Xml("terrMod"));
        io("SpecialUnitID", SpecialUnitID, Xml("suid"));
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

/// An order whose meaning a mod defines. By itself it changes nothing.
class GameOrderCustom final : public ListedOrder<GameOrderCustom> {
public:
    static constexpr OrderKind kKind = OrderKind::Custom;
    static constexpr int kMaxPayloadLength = 1024;

    std::string Message;
    /// For the mod's own use.
    std::string Payload;
    std::optional<ResourceAmounts> CostOpt;
    /// Without a phase the order runs whenever its player's queue reaches it.
    std::optional<TurnPhase> OccursInPhaseOpt;

    GameOrderCustom() : ListedOrder(kKind) {}
    /// Throws a `ServerException` for a text that is too long.
    GameOrderCustom(PlayerIDType playerID, std::string message, std::string payload,
                    std::optional<ResourceAmounts> costOpt = {}, std::optional<TurnPhase> occursInPhaseOpt = {});

    bool CanHaveCost() const override { return true; }
    int Cost(ResourceType resource, const GameSettings& settings, int armiesDeployedSoFarThisTurn,
             const GameStanding& standing) const override;

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    /// Two orders that differ only in their phase are the same order.
    void OwnFields(auto& io) {
        io("CostOpt", CostOpt, InAnyOrder);
        io("Message", Message);
        io("OccursInPhaseOpt", OccursInPhaseOpt, Uncompared);
        io("Payload", Payload);
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

}  // namespace quorvel
