#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvAsset;
class KelvPlayer;
class KelvSessionPlayer;
struct KelvRecipe;

/// A one-off gift of money, armies and resources, in amounts before the player's multipliers.
struct KelvCache {
    Dictionary<KelvResourceType, double> Resources;
    double Money = 0;
    double Armies = 0;

    static KelvCache Create() { return {}; }

    static double BaseMultiplier(const KelvSessionPlayer& player);
    static double ActualMoneyMultiplier(const KelvSessionPlayer& player);
    static double ActualResourceMultiplier(const KelvSessionPlayer& player);
    static double ActualArmiesMultiplier(const KelvSessionPlayer& player);
    // Whole numbers.
    double ActualMoney(const KelvSessionPlayer& player) const;
    double ActualArmies(const KelvSessionPlayer& player) const;
    double ActualResources(KelvResourceType res, const KelvSessionPlayer& player) const;

    /// Each amount is cut to a whole number before `multiplier` applies.
    void Apply(KelvSessionPlayer& player, double multiplier) const;

    static void BaseModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void MoneyModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void ResourceModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void ArmyModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);

    std::string ToString() const;
    bool operator==(const KelvCache&) const = default;

    void Fields(auto& io) {
        io("Resources", Resources);
        io("Money", Money);
        io("Armies", Armies);
    }
};

/// Where artifacts are dug for.
struct KelvDigSite {
    Dictionary<KelvArtifactRarity, double> Probabilities;  ///< The weight of each rarity.
    TimeSpan DigDuration;
    double Cost = 0;

    TimeSpan ActualDigDuration(const KelvPlayer& player) const;
    static void DigDurationModifiers(const KelvPlayer& player, const ModifierAdd& add);

    void Fields(auto& io) {
        io("Probabilities", Probabilities);
        io("DigDuration", DigDuration);
        io("Cost", Cost);
    }
};

/// A main-game game to win for a cache.
struct KelvArena {
    std::string ID;  ///< Unique within the level.
    TemplateIDType TemplateID;
    KelvCache Reward;

    void Fields(auto& io) {
        io("ID", ID);
        io("TemplateID", TemplateID);
        io("Reward", Reward);
    }
};

/// What a territory or a bonus gives its owner. Rewards are not changed in use: the `With` forms make new ones.
struct KelvReward {
    double MoneyPerSec = 0;  ///< May be negative.
    /// The level's template of the asset found there, or, in a reward as granted, the player's own.
    std::shared_ptr<KelvAsset> Asset;
    std::shared_ptr<const KelvRecipe> Recipe;
    std::optional<KelvCache> Cache;
    std::optional<KelvArena> Arena;
    std::optional<KelvPowerType> Power;
    std::optional<KelvDigSite> DigSite;
    std::optional<KelvBattleAttack> Attack;

    static KelvReward CreateMoneyPerSec(double moneyPerSec) { return {.MoneyPerSec = moneyPerSec}; }

    KelvReward WithAsset(std::shared_ptr<KelvAsset> asset) const;
    KelvReward WithRecipe(std::shared_ptr<const KelvRecipe> recipe) const;
    KelvReward WithPower(std::optional<KelvPowerType> power) const;
    /// Keeps the money, the asset, the arena and the dig site; what is used up once stays behind.
    KelvReward WithoutConsumables() const;

    /// Holds nothing but money per second.
    bool IsEmpty() const { return !Asset && !Recipe && !Cache && !Arena && !Power && !DigSite && !Attack; }
    bool IsEmptyAndNoMoneyPerSec() const { return IsEmpty() && MoneyPerSec >= 0 && MoneyPerSec < 1; }

    std::string ToString() const;
};

/// One reward that a conquest granted.
struct KelvConquerData {
    std::optional<PlayerIDType> PlayerID;  ///< The conqueror; absent when a battle attack took the place.
    std::string Location;
    KelvReward Reward;  ///< As granted.
    KelvSessionPlayer* TakingFromOpt = nullptr;
};

}  // namespace quorvel
