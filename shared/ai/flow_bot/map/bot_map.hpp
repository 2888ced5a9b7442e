#pragma once

#include "shared/ai/common/seat.hpp"

namespace quorvel::Malvik {

struct BotBonus;

/// Who holds a territory, as the bot tells holders apart.
enum class Holder { Us, Teammate, Opponent, Neutral, Fog, Nobody };

/// A territory as the bot believes it to be.
struct BotTerritory {
    TerritoryIDType ID;
    std::string_view Name;
    PlayerIDType OwnerPlayerID = TerritoryStanding::FogPlayerID;
    Holder HeldBy = Holder::Fog;
    /// Zero where they cannot be seen. Those that the bot deploys are added as it goes.
    int Armies = 0;
    /// What stands in the way of our side owning it.
    int GuessedArmiesNotOwnedByUs = 0;
    std::vector<BotTerritory*> Neighbors;
    std::vector<const BotBonus*> Bonuses;

    bool IsVisible() const { return HeldBy != Holder::Fog; }
    bool IsOurs() const { return HeldBy == Holder::Us; }
    bool IsOpponents() const { return HeldBy == Holder::Opponent; }
    bool IsNeutral() const { return HeldBy == Holder::Neutral; }
    bool IsUnfriendly() const { return IsVisible() && !IsOurs() && HeldBy != Holder::Teammate; }

    /// The largest army that an opponent has next to it.
    int GetStrongestNearestEnemy() const;
    /// Our only territory in a bonus that is otherwise in other players' hands.
    bool IsFoothold() const;
    /// Of its bonuses and its neighbours', the one closest to being ours, and the richer of equals. Null without any.
    const BotBonus* GetBestAdjacentBonus() const;

    std::string ToString() const;
};

struct BotBonus {
    BonusIDType ID;
    std::string_view Name;
    int ArmiesReward = 0;
    std::vector<const BotTerritory*> Territories;
    /// The sum over its territories.
    int GuessedArmiesNotOwnedByUs = 0;

    int Size() const { return static_cast<int>(Territories.size()); }
    int VisCount() const;
    int UnvisCount() const { return Size() - VisCount(); }
    bool IsUnvisible() const { return VisCount() == 0; }

    double ArmiesToNeutralsRatio() const;
    /// All that can be seen of it is one opponent's.
    bool MightBeOwnedByOpponent() const;
    /// No opponent is seen in it or next to it.
    bool IsSafe() const;
    /// The test holds for a territory in it or next to it.
    bool Touches(const std::function<bool(const BotTerritory&)>& test) const;
};

/// The flow bot's picture of the map for one decision. Its records point at one another, so it cannot be copied.
class BotMap {
public:
    Dictionary<TerritoryIDType, BotTerritory> Territories;
    Dictionary<BonusIDType, BotBonus> Bonuses;

    explicit BotMap(const Seat& seat);
    BotMap(const BotMap&) = delete;
    BotMap& operator=(const BotMap&) = delete;
};

}  // namespace quorvel::Malvik
