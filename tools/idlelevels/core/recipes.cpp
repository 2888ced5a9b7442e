/*
 * Turns the two JSON files of the Idle recipes into a Recipes value and writes calibrated scales
 * back. The economy is read in the order ores, bars, items, because each stage looks up what the
 * one before has stored. Prices are not stored for products but worked out on demand by walking
 * down their ingredients to the ores. Malformed data is met with an assertion or an exception that
 * mostly names the row or resource at fault, so later code can use the values without checking
 * them again.
 */
#include "tools/idlelevels/core/recipes.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "tools/idlelevels/core/map_json.hpp"

namespace quorvel::idlelevels {
namespace {

using namespace JsonValueUtility;

// Shared by ReadRecipes and WriteScales, so that scales go back to the file they came from.
std::filesystem::path LevelsFile(const std::filesystem::path& assets) {
    return assets / "idle" / "levels.json";
}

std::vector<double> Numbers(const JsonValue& list) {
    std::vector<double> numbers;
    for (const JsonValue& number : list) {
        numbers.push_back(number.get<double>());
    }
    return numbers;
}

// Products grows while it is read, and RecipeOf searches what is there so far. That makes the
// order of the items in the file matter: an item has to come after everything it is made of.
Economy ReadEconomy(const JsonValue& json) {
    Economy economy;
    economy.Premium = GetDoubleOrThrow(json, "premium");
    for (const auto& [name, price] : GetObjectOrThrow(json, "ores").items()) {
        const KelvResourceType ore = ResourceNamed(name);
        Assert::Fatal(KelvResource::IsOre(ore), "{} is no ore", name);
        economy.OrePrices[ore] = price.get<double>();
    }
    Assert::Fatal(economy.OrePrices.size() == 23, "The economy prices {} ores of 23", economy.OrePrices.size());
    const JsonValue& alloys = GetObjectOrThrow(json, "alloys");
    int index = 0;
    // Each ore gets one bar, whose id is the ore's plus 100. The index rises after each use, so
    // with 20 seconds and 10 per ore the first bar takes 20 s, the second 30 s and the third 40 s,
    // in the order in which OrePrices is walked.
    for (const auto& [ore, price] : economy.OrePrices) {
        economy.Products.push_back(
            {.Produces = static_cast<KelvResourceType>(static_cast<int>(ore) + 100),
             .Requires = {{ore, GetDoubleOrThrow(alloys, "ore")}},
             .Seconds = GetDoubleOrThrow(alloys, "seconds") + GetDoubleOrThrow(alloys, "secondsPerOre") * index++,
             .IsSmelted = true});
    }
    for (const JsonValue& item : GetArrayOrThrow(json, "items")) {
        ProductRecipe recipe{.Produces = ResourceNamed(GetStringOrThrow(item, "item")),
                             .Seconds = GetDoubleOrThrow(item, "seconds")};
        for (const auto& [name, amount] : GetObjectOrThrow(item, "of").items()) {
            const KelvResourceType input = ResourceNamed(name);
            // Ores have no recipe, so an item can take bars and earlier items but no raw ore. As
            // the item itself is not in the list yet, it cannot need itself either, directly or in
            // a circle, which is what lets the recursion in Price end.
            Assert::Fatal(economy.RecipeOf(input) != nullptr, "{} needs {}, which is made later or never",
                          KelvResource::Get(recipe.Produces).MemberName, name);
            recipe.Requires[input] = amount.get<double>();
        }
        // RecipeOf returns the first match, so a second recipe for the same product would never be
        // used.
        Assert::Fatal(economy.RecipeOf(recipe.Produces) == nullptr, "{} is made twice", GetStringOrThrow(item, "item"));
        economy.Products.push_back(std::move(recipe));
    }
    // The 23 bars from the ores leave 46 items for the file to supply.
    Assert::Fatal(economy.Products.size() == 69, "The economy makes {} products of 69", economy.Products.size());
    const JsonValue& dig = GetObjectOrThrow(json, "digSite");
    economy.DigWeightsFirst = Numbers(GetArrayOrThrow(dig, "first"));
    economy.DigWeightsLast = Numbers(GetArrayOrThrow(dig, "last"));
    Assert::Fatal(economy.DigWeightsFirst.size() == 7 && economy.DigWeightsLast.size() == 7, "Seven rarities");
    economy.DigMinutes = GetDoubleOrThrow(dig, "minutes");
    for (const JsonValue& row : GetArrayOrThrow(GetObjectOrThrow(json, "supercamp"), "levels")) {
        economy.Supercamp.emplace_back(row.at(0).get<double>(), row.at(1).get<double>());
    }
    return economy;
}

}  // namespace

// The match is exact, including case. A misspelt name in the JSON throws here instead of becoming
// a default resource.
KelvResourceType ResourceNamed(std::string_view memberName) {
    for (const KelvResource& resource : KelvResource::All()) {
        if (resource.MemberName == memberName) {
            return resource.ID;
        }
    }
    throw std::invalid_argument("No resource named " + std::string(memberName));
}

// The pointer leads into Products, so it must not be kept across a push_back, which may move the
// recipes.
const ProductRecipe* Economy::RecipeOf(KelvResourceType product) const {
    for (const ProductRecipe& recipe : Products) {
        if (recipe.Produces == product) {
            return &recipe;
        }
    }
    return nullptr;
}

// The resource must be an ore or have a recipe. Ingredients are priced by the same method, so
// their own premium and rounding are already in the sum, and the premium compounds with every
// stage of making.
double Economy::Price(KelvResourceType resource) const {
    if (KelvResource::IsOre(resource)) {
        return OrePrices.at(resource);
    }
    double worth = 0;
    for (const auto& [input, amount] : RecipeOf(resource)->Requires) {
        worth += Price(input) * amount;
    }
    // Two significant figures make prices that read well and stay above what went in.
    const double premium = worth * Premium;
    // The unit is the place of the second significant digit. Ingredients worth 95 at a premium of
    // 1.3 give 123.5; its logarithm rounds down to 2, the unit is 10, and the price becomes 130.
    // The worth must be above zero for the logarithm to be finite.
    const double unit = std::pow(10, std::floor(std::log10(premium)) - 1);
    return std::ceil(premium / unit) * unit;
}

Recipes ReadRecipes(const std::filesystem::path& assets) {
    Recipes recipes{.TheEconomy = ReadEconomy(Parse(ReadText(assets / "idle" / "economy.json")))};
    const JsonValue rows = Parse(ReadText(LevelsFile(assets)));
    for (const JsonValue& row : GetArrayOrThrow(rows, "levels")) {
        LevelRecipe level;
        // The key that holds the number also tells the kind of row. Kind and id are set before the
        // checks below, because their messages use Key().
        if (FindMember(row, "challenge")) {
            level.Challenge = true;
            level.ID = GetIntOrThrow(row, "challenge");
        } else if (FindMember(row, "battle")) {
            level.Battle = true;
            level.ID = GetIntOrThrow(row, "battle");
        } else {
            level.ID = GetIntOrThrow(row, "level");
        }
        level.Map = GetIntOrThrow(row, "map");
        if (FindMember(row, "start")) {
            level.Start = GetIntOrThrow(row, "start");
        }
        level.Ores = GetIntOrThrow(row, "ores");
        // The upper bound is the number of ores that ReadEconomy insists on.
        Assert::Fatal(level.Ores >= 1 && level.Ores <= 23, "{} digs {} ores", level.Key(), level.Ores);
        level.Scale = GetDoubleOrThrow(row, "scale");
        Assert::Fatal(level.Scale > 0, "{} has no scale", level.Key());
        if (FindMember(row, "attacks")) {
            // Only a battle has someone to send an attack to.
            Assert::Fatal(level.Battle, "{} is no battle and holds attacks", level.Key());
            for (const JsonValue& name : GetArrayOrThrow(row, "attacks")) {
                const auto attack = ParseEnumName<KelvBattleAttack>(name.get<std::string>());
                Assert::Fatal(attack.has_value(), "{} holds the attack {}, which is none", level.Key(), name.dump());
                level.Attacks.push_back(*attack);
            }
        }
        recipes.Levels.push_back(level);
    }
    return recipes;
}

// Parses the file afresh instead of writing from the recipes, so that row members which
// LevelRecipe does not hold survive. A row without a counterpart in `levels` keeps its scale.
void WriteScales(const std::filesystem::path& assets, const std::vector<LevelRecipe>& levels) {
    JsonValue json = Parse(ReadText(LevelsFile(assets)));
    for (JsonValue& row : json.at("levels")) {
        const bool challenge = row.contains("challenge");
        const bool battle = row.contains("battle");
        const int id = row.at(challenge ? "challenge" : battle ? "battle" : "level").get<int>();
        for (const LevelRecipe& level : levels) {
            // The number alone is not enough, since a level, a challenge and a battle may share
            // it.
            if (level.Challenge == challenge && level.Battle == battle && level.ID == id) {
                row["scale"] = level.Scale;
            }
        }
    }
    // One row to a line keeps the file easy to read and its changes small.
    std::string text = "{\n  \"about\": " + json.at("about").dump() + ",\n  \"levels\": [\n";
    for (std::size_t i = 0; i < json.at("levels").size(); ++i) {
        std::string line;
        for (const auto& [key, value] : json.at("levels")[i].items()) {
            line += (line.empty() ? "" : ", ") + JsonValue(key).dump() + ": " + value.dump();
        }
        // JSON allows no comma after the last element, so the last row closes without one.
        text += "    {" + line + (i + 1 < json.at("levels").size() ? "},\n" : "}\n");
    }
    text += "  ]\n}\n";
    WriteIfChanged(LevelsFile(assets), text);
}

}  // namespace quorvel::idlelevels
