#pragma once

#include <optional>

#include "shared/foundation/core/containers.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/units/armies.hpp"

namespace quorvel {

/// What came of a move. A new result is nullified: nothing left the territory.
class GameOrderAttackTransferResult final : public ListedResult<GameOrderAttackTransferResult> {
public:
    static constexpr OrderKind kKind = OrderKind::AttackTransfer;

    bool IsAttack = false;
    /// The territory was captured, or the transfer took place.
    bool IsSuccessful = false;
    /// All that set out, those who died included.
    Armies ActualArmies;
    Armies AttackingArmiesKilled;
    Armies DefendingArmiesKilled;
    /// Armies killed beyond the expected number.
    std::optional<float> OffenseLuck;
    std::optional<float> DefenseLuck;
    /// By unit ID, for the units of either side that survived.
    Dictionary<Guid, int> DamageToSpecialUnits;
    /// A mod wrote a field while the order was being resolved. Neither stored nor cloned.
    bool ModChanged = false;

    GameOrderAttackTransferResult() : ListedResult(kKind) {}

    /// Fogged armies are not nothing, so a fogged result is not nullified.
    bool IsNullified() const { return ActualArmies.IsEmpty(); }

    // Called before a mod's value is stored. Each refuses a bad one with a script error, or sets `ModChanged`.
    /// For any of the three groups of armies.
    void ValidateModSet_Armies();
    /// For either side's luck.
    void ValidateModSet_Luck(std::optional<float> luck);
    void ValidateModSet_DamageToSpecialUnits(const Dictionary<Guid, int>& damage);

    std::string ToString() const override;
    std::shared_ptr<GameOrderResult> Clone() const override;

    void OwnFields(auto& io) {
        io("ActualArmies", ActualArmies, Bare, Xml("aa"), XmlAs(UnfoggedArmiesForm{}));
        io("AttackingArmiesKilled", AttackingArmiesKilled, Bare, Xml("aak"), XmlAs(UnfoggedArmiesForm{}));
        io("DamageToSpecialUnits", DamageToSpecialUnits, XmlOr(Dictionary<Guid, int>{}));
        io("DefendingArmiesKilled", DefendingArmiesKilled, Bare, Xml("dak"), XmlAs(UnfoggedArmiesForm{}));
        io("DefenseLuck", DefenseLuck, Xml("dl"), XmlWith(LuckXml));
        io("IsAttack", IsAttack, Xml("ia"));
        io("IsSuccessful", IsSuccessful, Xml("is"));
        io("OffenseLuck", OffenseLuck, Xml("ol"), XmlWith(LuckXml));
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    /// Absent luck is an empty text rather than no attribute.
    static void LuckXml(SerializeHelper h, const char* name, std::optional<float>& luck);
};

/// Moves armies to a connected territory.
class GameOrderAttackTransfer final : public ListedOrder<GameOrderAttackTransfer> {
public:
    static constexpr OrderKind kKind = OrderKind::AttackTransfer;

    TerritoryIDType From;
    TerritoryIDType To;
    /// What the move may become. Who holds the target when it happens decides which it is.
    AttackTransferEnum AttackTransfer = AttackTransferEnum::AttackTransfer;
    /// The count in `NumArmies` is a percentage of the armies available when the move happens.
    bool ByPercent = false;
    Armies NumArmies;
    /// Without this, a move into a teammate's territory is a transfer.
    bool AttackTeammates = false;

    GameOrderAttackTransfer() : ListedOrder(kKind) {}
    GameOrderAttackTransfer(PlayerIDType playerID, TerritoryIDType from, TerritoryIDType to,
                            AttackTransferEnum attackOrTransfer, bool byPercent, Armies numArmies,
                            bool attackTeammates = false);

    /// Null while the order is unresolved.
    const GameOrderAttackTransferResult* Result() const;
    GameOrderAttackTransferResult* Result();

    /// How many armies go when `totalAvailable` could. Half an army stays at home.
    int GetNumberOfArmies(int totalAvailable) const;
    bool IsFromTo(TerritoryIDType from, TerritoryIDType to) const { return From == from && To == to; }

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) {
        io("AttackTeammates", AttackTeammates, Xml("z"));
        io("AttackTransfer", AttackTransfer, Xml("m"));
        io("ByPercent", ByPercent, Xml("p"));
        io("From", From, Xml("f"));
        io("NumArmies", NumArmies, Bare, Xml("a"), XmlAs(UnfoggedArmiesForm{}));
        io("To", To, Bare, Xml("t"));
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

}  // namespace quorvel
