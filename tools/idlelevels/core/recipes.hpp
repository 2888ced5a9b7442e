#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"

namespace quorvel::idlelevels {

/// One bar or item: what a run takes, and how long.
struct ProductRecipe {
    KelvResourceType Produces{};
    Dictionary<KelvResourceType, double> Requires;
    double Seconds = 0;
    bool IsSmelted = false;
};

/// What every level draws on (assets/idle/economy.json).
struct Economy {
    double Premium = 1.3;
    Dictionary<KelvResourceType, double> OrePrices;
    /// Every bar, then every item, in the file's order.
    std::vector<ProductRecipe> Products;
    std::vector<double> DigWeightsFirst, DigWeightsLast;
    double DigMinutes = 240;
    std::vector<std::pair<double, double>> Supercamp;

    const ProductRecipe* RecipeOf(KelvResourceType product) const;
    /// Ores at their price, bars and items at their ingredients' worth times the premium.
    double Price(KelvResourceType resource) const;
};

/// One shipped document (assets/idle/levels.json).
struct LevelRecipe {
    int ID = 0;  ///< A level's id, or for a challenge or a battle its number.
    bool Challenge = false;
    /// A level that Idle players race through together, on a battle map; it ships as a file the server reads.
    bool Battle = false;
    int Map = 0;
    std::optional<int> Start;
    /// How many of the ores, from copper on, the level's mines dig.
    int Ores = 1;
    /// Every amount that the level asks for is multiplied by it: the level lasts about that many times longer.
    double Scale = 1;
    /// A battle's attacks, one to a territory along the way, in this order from the start.
    std::vector<KelvBattleAttack> Attacks;

    std::string Key() const { return (Challenge ? "c" : Battle ? "b" : "l") + std::to_string(ID); }
};

struct Recipes {
    Economy TheEconomy;
    std::vector<LevelRecipe> Levels;
};

Recipes ReadRecipes(const std::filesystem::path& assets);
/// Writes the levels' scales back into levels.json, keeping everything else as it stands.
void WriteScales(const std::filesystem::path& assets, const std::vector<LevelRecipe>& levels);

KelvResourceType ResourceNamed(std::string_view memberName);

}  // namespace quorvel::idlelevels
