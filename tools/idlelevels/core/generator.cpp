/*
 * Builds an idle-game level from a recipe, an economy and a map, and the computer opponent that a
 * challenge is played against. DistanceOrder lists the territories outwards from a start; Layout
 * walks that list, prices the land and places a repeating pattern of rewards on it, scaling them
 * by how far out each territory lies. Bonuses, sale prices and techs come last, since prices and
 * techs depend on what was placed. The steps share counters and one seeded random sequence, so the
 * same input gives the same level, and a changed order of steps or draws gives another.
 * GenerateOpponents finds the far side again with the same DistanceOrder.
 */
#include "tools/idlelevels/core/generator.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/idle/kelv_level_titles.hpp"

namespace quorvel::idlelevels {
namespace {

using R = KelvResourceType;

/// A generator of our own: the standard library's distributions differ from one library to the next, and a level
/// must come out the same everywhere.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}

    // Steps the state by a fixed amount, mixes a copy of it, and keeps the top 53 bits, as many as
    // a double holds exactly. Dividing by 2 to the 53rd gives a value from 0 up to but not
    // including 1, so callers may multiply it by a size to get an index. The arithmetic is
    // unsigned and wraps by design.
    double Unit() {
        _state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = _state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }

private:
    std::uint64_t _state;
};

/// Three significant figures, so that the amounts a player reads are round.
double Round3(double value) {
    // Zero and negative values have no usable logarithm, so they are returned as they came.
    if (value <= 0) {
        return value;
    }
    // The unit is the place of the third figure: 1234.5 gives a unit of 10 and comes out as 1230.
    // A positive value whose rounding would fall below 1 comes out as 1.
    const double unit = std::pow(10, std::floor(std::log10(value)) - 2);
    return std::max(1.0, std::round(value / unit) * unit);
}

// Each step is worked out from the first cost and not from the rounded one before it, so rounding
// does not build up. From 300 with ratio 3, the seventh is 218700, rounded to 219000, and the
// eighth is 656100, rounded to 656000 and not 657000.
std::vector<double> Geometric(double first, double ratio, int count) {
    std::vector<double> costs;
    for (int i = 0; i < count; ++i) {
        costs.push_back(Round3(first * std::pow(ratio, i)));
    }
    return costs;
}

/// What is placed along the way from the start, one territory after another; the pattern repeats.
enum class Slot { Mine, Cache, Smelter, Recipe, Camp, Special, ResourceCache, Crafter, Extra };
// Twelve slots, read by SlotAt from position 1, since position 0 is the start. Adding or moving a
// slot shifts what follows it in each level and can change the random draws too.
constexpr Slot kPattern[] = {Slot::Mine,    Slot::Cache, Slot::Smelter,       Slot::Recipe,  Slot::Camp, Slot::Recipe,
                             Slot::Special, Slot::Mine,  Slot::ResourceCache, Slot::Crafter, Slot::Camp, Slot::Extra};

/// Each arena is a game against another player, so a level holds only a few.
constexpr int kArenasPerLevel = 2;

/// Battle levels take ids of their own, far above the path's.
constexpr int kFirstBattleLevelID = 90000;

// Handed out in this order by Extra, starting again after the last one.
constexpr KelvPowerType kPowers[] = {KelvPowerType::SuperchargeArmyCamp5m, KelvPowerType::FreeCache,
                                     KelvPowerType::AdvanceTimeHour,       KelvPowerType::SuperchargeMine5m,
                                     KelvPowerType::MarketRaid50,          KelvPowerType::RemoveFog25,
                                     KelvPowerType::InspireMercenaries};

// Holds the work on a single level. The counters and the level itself fill up as Make runs, so an
// instance is good for one call. The recipe, economy and map are held by reference and must
// outlive it.
class Layout {
public:
    Layout(const LevelRecipe& recipe, const Economy& economy, const MapDetails& map)
        : _recipe(recipe),
          _economy(economy),
          _map(map),
          _tier(Tier(recipe)),
          _progress((_tier - 1) / 48.0),
          _scale(recipe.Scale),
          _dice(static_cast<std::uint64_t>(recipe.ID * 7919 + (recipe.Challenge ? 104729 : 0) +
                                           (recipe.Battle ? 1299709 : 0))) {}

    // The order matters. Costs writes a fresh reward for each territory, so it precedes the steps
    // that add to or replace one; ores are chosen before mines and caches draw on them; Attacks
    // needs the caches in place; Prices and Techs need to know which recipes, mines and makers
    // were placed.
    std::shared_ptr<KelvLevel> Make() {
        Identity();
        _order = DistanceOrder(_map, Start(), &_distance);
        if (_recipe.Challenge) {
            // Both sides start cheap, and the dearest land lies between them.
            Dictionary<TerritoryIDType, int> theirs;
            DistanceOrder(_map, _order.back(), &theirs);
            for (auto entry = _distance.begin(); entry != _distance.end(); ++entry) {
                // The nearer side counts: a territory 2 steps from the player and 6 from the
                // opponent gets 2. Only the distances are folded; _order still runs from the
                // player's start to the opponent's.
                entry.value() = std::min(entry->second, theirs.at(entry->first));
            }
        }
        for (const auto& [id, d] : _distance) {
            // Taken after the folding, so that in a challenge the dearest land in the middle still
            // reaches 1 in Far.
            _farthest = std::max(_farthest, d);
        }
        // DistanceOrder finds only what is connected to the start. A territory it missed would
        // have no distance, and the lookup in Far would fail on it.
        Assert::Fatal(_distance.size() == _map.Territories.size(), "Map {} is in pieces", _map.ID);
        _level->StartingTerritories.insert(_order.front());
        _level->TerritoryOrder = _order;
        ChooseOres();
        Costs();
        StartingCamp();
        // A challenge's opponent starts on the far side, in a camp of its own.
        const std::size_t end = _order.size() - (_recipe.Challenge ? 1 : 0);
        for (std::size_t position = 1; position < end; ++position) {
            Place(position, _order[position]);
        }
        if (_recipe.Challenge) {
            // Placed after the other camps, so it takes the last camp index. The 0 gives it the
            // base level and upgrade costs of a camp beside the start.
            _level->TerritoryReward[_order.back()].Asset = Camp(0);
        }
        Attacks();
        Bonuses();
        Prices();
        Techs();
        if (_tier >= 10) {
            std::vector<std::pair<double, double>> supercamp;
            for (const auto& [cost, armies] : _economy.Supercamp) {
                // Only the cost grows with the level's scale; the armies stay as the economy gives
                // them.
                supercamp.emplace_back(Round3(cost * _scale), armies);
            }
            _level->SupercampData = supercamp;
        }
        return _level;
    }

private:
    // Puts the kinds of level on one scale of difficulty: challenge or battle 4 counts as tier 5,
    // path level 7 as tier 7, and level 10007 as tier 7 too.
    static int Tier(const LevelRecipe& recipe) {
        if (recipe.Challenge || recipe.Battle) {
            return recipe.ID + 1;
        }
        return recipe.ID > 10000 ? recipe.ID - 10000 : recipe.ID;
    }

    // Goes by the recipe and not by the tier, since level 10001 also has tier 1 and is not the
    // tutorial.
    bool Tutorial() const { return !_recipe.Challenge && !_recipe.Battle && _recipe.ID == 1; }

    void Identity() {
        _level->MapID = _map.ID;
        _level->Version = 1;
        if (_recipe.Challenge) {
            // The ID is one above the number in the name, so "Challenge 3" is level 4.
            _level->ID = KelvLevelIDType(_recipe.ID + 1);
            _level->Name = fmt::format("Challenge {}", _recipe.ID);
        } else if (_recipe.Battle) {
            _level->ID = KelvLevelIDType(kFirstBattleLevelID + _recipe.ID);
            _level->Name = _map.FamilyForClient ? _map.FamilyForClient->Name : fmt::format("Battle {}", _recipe.ID);
        } else {
            _level->ID = KelvLevelIDType(_recipe.ID);
            _level->LevelRevision = KelvLevelInfo::GetLevelByID(KelvLevelIDType(_recipe.ID)).LevelRevision;
            _level->Name = std::string(KelvLevelTitle::Of(KelvLevelIDType(_recipe.ID)));
        }
        if (Tutorial()) {
            // Before revision 10 ores sell at this unit times their factor, rounded up.
            _level->OreSellMultiplier = 2;
        }
    }

    /// The row's start, or a territory on the rim of the map: the one farthest from its first territory.
    TerritoryIDType Start() const {
        if (_recipe.Start) {
            const TerritoryIDType start(*_recipe.Start);
            Assert::Fatal(_map.Territories.contains(start), "{} starts on territory {}, which map {} lacks",
                          _recipe.Key(), start, _map.ID);
            return start;
        }
        // The order ends in the outermost ring, so its last entry is as far away as any. The
        // result hangs on which territory the map lists first.
        return DistanceOrder(_map, _map.Territories.begin()->first).back();
    }

    /// How far along the way from the start to the farthest territory, from 0 to 1.
    double Far(TerritoryIDType terrID) const {
        // A map of a single territory has a farthest distance of 0, and dividing by it is avoided.
        return _farthest == 0 ? 0 : static_cast<double>(_distance.at(terrID)) / _farthest;
    }

    void ChooseOres() {
        // A level whose win within its goal raises an ore's production makes that ore the first to be dug; the levels
        // past the last of those dig the last such ore first, so that what they pay keeps growing along the path.
        std::optional<R> first;
        int firstTier = 0;
        for (const auto& [levelID, reward] : KelvLevelInfo::LevelOreReward()) {
            // Keeps the highest rewarded level that is not above the tier, in whatever order the
            // rewards are listed: with rewards at levels 3 and 8, tier 10 takes the one from 8.
            if (levelID.GetValue() <= _tier && levelID.GetValue() > firstTier) {
                first = reward.second;
                firstTier = levelID.GetValue();
            }
        }
        if (first) {
            _ores.push_back(*first);
        }
        // The rest follow by number, without repeating the first. With three ores and a first of 2
        // the list is 2, 1, 3; with a first of 5 it is 5, 1, 2, 3, one more than the recipe asks
        // for. The list must not stay empty, because mines and caches index into it.
        for (int ore = 1; ore <= _recipe.Ores; ++ore) {
            if (std::ranges::find(_ores, static_cast<R>(ore)) == _ores.end()) {
                _ores.push_back(static_cast<R>(ore));
            }
        }
        // The products are learnt in the order that their ingredients become available.
        HashSet<R> available(_ores.begin(), _ores.end());
        // A single pass, so the economy must list a product after its ingredients, or it is left
        // out. Crafted items join from tier 3 on. The list keeps pointers into the economy's
        // products.
        for (const ProductRecipe& product : _economy.Products) {
            const bool makeable = std::ranges::all_of(
                product.Requires, [&](const auto& entry) { return available.contains(entry.first); });
            if (makeable && (product.IsSmelted || _tier >= 3)) {
                _products.push_back(&product);
                available.insert(product.Produces);
            }
        }
    }

    void Costs() {
        // The far side of the map costs this many times as much as the near side.
        const double growth = 60 + 40 * _progress;
        for (const TerritoryIDType terrID : _order) {
            // One draw for each territory, from 0.85 to 1.15 times the price. The draws go by
            // _order, so that each territory meets the same draw on every run.
            const double jitter = 0.85 + 0.3 * _dice.Unit();
            // The price grows by powers and not by equal steps. At tier 1, scale 1 and a jitter of
            // 1, the start costs 12, a territory halfway 93 and the farthest 720.
            _level->TerritoryCost[terrID] = Round3(12 * _scale * std::pow(growth, Far(terrID)) * jitter);
            _level->TerritoryReward[terrID] = KelvReward::CreateMoneyPerSec(Round3(0.25 * (1 + 3 * Far(terrID))));
        }
    }

    void StartingCamp() {
        auto camp = std::make_shared<KelvAssetArmyCamp>();
        camp->ID = "camp1";
        camp->CampIndex = 0;
        camp->UpgradeCosts = Geometric((Tutorial() ? 60 : 300) * _scale, 3, 14);
        // Replaces the whole reward that Costs gave the start, its income included.
        _level->TerritoryReward[_order.front()] = {.MoneyPerSec = 1, .Asset = camp};
        ++_camps;
    }

    // Positions count from 1, so position 13 is a mine again; position 0 must not be passed, since
    // the subtraction would wrap round. In the tutorial whatever is not a mine, a camp or a cache
    // becomes a cache.
    Slot SlotAt(std::size_t position) const {
        const Slot slot = kPattern[(position - 1) % std::size(kPattern)];
        if (Tutorial()) {
            // The tutorial's home continent pays in armies and money; its first mine lies just beyond it.
            if (position <= 3) {
                return Slot::Cache;
            }
            if (position == 4) {
                return Slot::Mine;
            }
            return slot == Slot::Mine || slot == Slot::Camp || slot == Slot::Cache ? slot : Slot::Cache;
        }
        return slot;
    }

    void Place(std::size_t position, TerritoryIDType terrID) {
        // The reward already holds the income set by Costs; the slot only adds to it.
        KelvReward& reward = _level->TerritoryReward[terrID];
        const double far = Far(terrID);
        switch (SlotAt(position)) {
            case Slot::Mine: reward.Asset = Mine(far); break;
            case Slot::Camp: reward.Asset = Camp(far); break;
            case Slot::Cache:
                reward.Cache = KelvCache{.Money = Round3(40 * _scale * (1 + 4 * far)),
                                         .Armies = Round3(15 * _scale * (1 + 4 * far))};
                break;
            case Slot::ResourceCache: reward.Cache = ResourceCache(far); break;
            case Slot::Smelter: reward.Asset = Maker(true); break;
            case Slot::Crafter:
                // A level without items smelts here too.
                reward.Asset = Maker(std::ranges::none_of(_products, [](const auto* p) { return !p->IsSmelted; }));
                break;
            case Slot::Recipe:
                // Recipes go out in the order of _products. Once they run out, the slot pays ores,
                // which also takes a draw from the dice.
                if (_nextProduct < _products.size()) {
                    const ProductRecipe& product = *_products[_nextProduct++];
                    reward.Recipe = std::make_shared<const KelvRecipe>(
                        KelvRecipe{product.Produces, product.Requires, product.Seconds, product.IsSmelted});
                } else {
                    reward.Cache = ResourceCache(far);
                }
                break;
            case Slot::Special: reward.Asset = Special(far); break;
            case Slot::Extra: Extra(reward, far); break;
        }
    }

    std::shared_ptr<KelvAsset> Mine(double far) {
        auto mine = std::make_shared<KelvAssetMine>();
        const std::size_t index = _mines++;
        mine->ID = fmt::format("mine{}", index + 1);
        mine->MineIndex = static_cast<int>(index) + 1;
        // Mines take the ores in turn, and every third one also digs the next ore at half rate.
        // With ores A, B and C the third mine digs C and half of A. With a single ore the next one
        // is the same ore, so the test keeps its full share from being overwritten by the half.
        mine->Resources[_ores[index % _ores.size()]] = 1;
        if (index % 3 == 2 && _ores.size() > 1) {
            mine->Resources[_ores[(index + 1) % _ores.size()]] = 0.5;
        }
        for (const auto& [ore, share] : mine->Resources) {
            _mined.insert(ore);
        }
        mine->UpgradeCosts = Geometric((Tutorial() ? 20 : 40) * _scale * (1 + 2 * far), 1.8, 10);
        return mine;
    }

    std::shared_ptr<KelvAsset> Camp(double far) {
        auto camp = std::make_shared<KelvAssetArmyCamp>();
        // The index starts at 0 and the ID at 1. The starting camp has used index 0 and "camp1",
        // so the first one placed here is index 1 and "camp2".
        camp->CampIndex = _camps++;
        camp->ID = fmt::format("camp{}", _camps);
        // Rises by one with each quarter of the way: 0 below a quarter, 2 from halfway, and 4 only
        // at the farthest territory.
        camp->BaseLevel = static_cast<int>(std::floor(4 * far));
        camp->UpgradeCosts = Geometric(400 * _scale * (1 + 3 * far), 3, 12);
        return camp;
    }

    std::shared_ptr<KelvAsset> Maker(bool smelter) {
        auto maker = std::make_shared<KelvAssetSmelterOrCrafter>();
        // Smelters and crafters share one numbering, as in smelter1, crafter2, smelter3. The
        // separate counts tell Producible and WantsColumn which kinds the level has.
        const std::size_t index = ++_makers;
        maker->ID = fmt::format("{}{}", smelter ? "smelter" : "crafter", index);
        maker->SmelterOrCrafterIndex = static_cast<int>(index);
        maker->IsSmelter = smelter;
        (smelter ? _smelters : _crafters) += 1;
        return maker;
    }

    KelvCache ResourceCache(double far) {
        const R ore = _ores[static_cast<std::size_t>(_dice.Unit() * static_cast<double>(_ores.size()))];
        // Worth about as much as a money cache there.
        const double worth = 60 * _scale * (1 + 4 * far);
        // Fewer units of a dearer ore: at scale 1 and halfway out the worth is 180, which at a
        // price of 2 makes 90 units.
        return KelvCache{.Resources = {{ore, Round3(std::max(1.0, worth / _economy.Price(ore)))}}};
    }

    std::shared_ptr<KelvAsset> Special(double far) {
        const int kinds = _tier <= 2 ? 1 : 4;
        // Up to tier 2 each special is a mercenary camp; from tier 3 the four kinds take turns.
        // The count goes up before the case runs, so the IDs start at 1 and number all kinds
        // together: mercs1, hospital2, market3, mortar4, mercs5. Hospital and market indexes count
        // only their own kind.
        switch (_specials++ % kinds) {
            case 0: {
                auto camp = std::make_shared<KelvAssetMercenaryCamp>();
                camp->ID = fmt::format("mercs{}", _specials);
                camp->CostPerArmy = 2;
                camp->NumArmiesLeft = Round3(30 * _scale * (1 + 4 * far));
                return camp;
            }
            case 1: {
                auto hospital = std::make_shared<KelvAssetHospital>();
                hospital->ID = fmt::format("hospital{}", _specials);
                hospital->HospitalIndex = ++_hospitals;
                hospital->BaseArmiesSaved = Round3(_scale * (3 + 6 * far));
                hospital->UpgradeCosts = Geometric(200 * _scale, 2, 5);
                return hospital;
            }
            case 2: {
                auto market = std::make_shared<KelvAssetMarket>();
                market->ID = fmt::format("market{}", _specials);
                market->MarketIndex = ++_markets;
                // The price rises by a fraction for every unit bought; a level that asks for more units rises slower.
                for (std::size_t i = 0; i < std::min<std::size_t>(2, _ores.size()); ++i) {
                    market->Resources[_ores[i]] = 0.002 / _scale;
                }
                if (!_products.empty()) {
                    market->Resources[_products.front()->Produces] = 0.004 / _scale;
                }
                return market;
            }
            default: {
                auto mortar = std::make_shared<KelvAssetMortar>();
                mortar->ID = fmt::format("mortar{}", _specials);
                mortar->ShotCosts = Geometric(100 * _scale * (1 + 3 * far), 2, 3);
                return mortar;
            }
        }
    }

    /// Every third extra is a power, every third a dig site from the third level on, and every third an arena from
    /// the second level on, up to `kArenasPerLevel`; the rest stay empty.
    void Extra(KelvReward& reward, double far) {
        // The count goes up even when nothing is placed, so the turns do not shift. Extras fall on
        // each twelfth position, which puts the first dig site at position 24 and the arenas at 36
        // and 72, if the map is that large. Powers have a counter of their own, so none is
        // skipped.
        switch (_extras++ % 3) {
            case 0: reward.Power = kPowers[_powers++ % std::size(kPowers)]; break;
            case 1:
                if (_tier >= 3 && !Tutorial()) {
                    reward.DigSite = DigSite(far);
                }
                break;
            default:
                if (!_recipe.Challenge && !_recipe.Battle && !Tutorial() && _arenas < kArenasPerLevel) {
                    reward.Arena = Arena(far);
                }
                break;
        }
    }

    /// A duel of the quick-match pool that every player has open, for a cache worth several of the caches near it.
    KelvArena Arena(double far) {
        KelvArena arena;
        arena.ID = fmt::format("arena{}", ++_arenas);
        arena.TemplateID = BuiltInTemplate::Strategic1v1;
        // The count went up with the ID above, hence the 1 taken off: the first arena pays the
        // level's first ore.
        const R ore = _ores[static_cast<std::size_t>(_arenas - 1) % _ores.size()];
        const double worth = 300 * _scale * (1 + 4 * far);
        arena.Reward = KelvCache{.Resources = {{ore, Round3(std::max(1.0, worth / _economy.Price(ore)))}},
                                 .Money = Round3(400 * _scale * (1 + 4 * far)),
                                 .Armies = Round3(150 * _scale * (1 + 4 * far))};
        return arena;
    }

    KelvDigSite DigSite(double far) {
        KelvDigSite site{.DigDuration = TimeSpan::FromMinutes(_economy.DigMinutes),
                         .Cost = Round3(150 * _scale * (1 + 3 * far))};
        for (int rarity = 0; rarity < 7; ++rarity) {
            // Slides from the first weights to the last with the level's progress: a weight going
            // from 10 to 20 is 15 halfway. Past tier 49 the progress exceeds 1 and the line runs
            // on, and a weight that is not above zero is left out.
            const double weight = _economy.DigWeightsFirst[rarity] +
                                  (_economy.DigWeightsLast[rarity] - _economy.DigWeightsFirst[rarity]) * _progress;
            if (weight > 0) {
                site.Probabilities[static_cast<KelvArtifactRarity>(rarity)] = std::round(weight * 10) / 10;
            }
        }
        return site;
    }

    /// Each attack of the row takes the place of a cache of money and armies, alone there so that the map shows it: the
    /// first at the cache nearest the start, so that a player holds one early, the rest at even steps along the way.
    void Attacks() {
        if (_recipe.Attacks.empty()) {
            return;
        }
        std::vector<TerritoryIDType> caches;
        for (std::size_t position = 1; position < _order.size(); ++position) {
            const KelvReward& reward = _level->TerritoryReward.at(_order[position]);
            // Caches of ore are passed over because their Resources are filled.
            if (reward.Cache && reward.Cache->Resources.empty() && !reward.Asset) {
                caches.push_back(_order[position]);
            }
        }
        const std::size_t attacks = _recipe.Attacks.size();
        Assert::Fatal(caches.size() >= attacks, "{} holds {} attacks and only {} caches", _recipe.Key(), attacks,
                      caches.size());
        for (std::size_t i = 0; i < attacks; ++i) {
            // Multiplying before dividing spreads the picks: 3 attacks over 10 caches take numbers
            // 0, 3 and 6. With at least as many caches as attacks, no cache is picked twice.
            KelvReward& reward = _level->TerritoryReward.at(caches[i * caches.size() / attacks]);
            reward.Cache.reset();
            reward.Attack = _recipe.Attacks[i];
        }
    }

    void Bonuses() {
        for (const auto& [bonusID, bonus] : _map.Bonuses) {
            double far = 0;
            for (const TerritoryIDType member : bonus.Territories) {
                far += Far(member);
            }
            // The average distance of the members. A bonus without territories counts as one of
            // size 1, which avoids dividing by zero.
            far /= std::max<std::size_t>(1, bonus.Territories.size());
            const double size = static_cast<double>(std::max<std::size_t>(1, bonus.Territories.size()));
            _level->BonusReward[bonusID] = KelvReward::CreateMoneyPerSec(Round3(0.6 * size * (1 + 2 * far)));
        }
    }

    /// What the level makes or hands out, in that order: its ores, then what its smelters and crafters can make.
    std::vector<R> Producible() const {
        std::vector<R> made;
        for (const R ore : _ores) {
            if (_mined.contains(ore)) {
                made.push_back(ore);
            }
        }
        for (std::size_t i = 0; i < _nextProduct; ++i) {
            const ProductRecipe& product = *_products[i];
            const bool maker = product.IsSmelted ? _smelters > 0 : _crafters > 0;
            // Checks against what is already in the list, so a product made from another product
            // counts only if that one can be made too. This works because _products puts
            // ingredients first.
            const bool inputs = std::ranges::all_of(product.Requires, [&](const auto& entry) {
                return std::ranges::find(made, entry.first) != made.end();
            });
            if (maker && inputs) {
                made.push_back(product.Produces);
            }
        }
        return made;
    }

    void Prices() {
        // Prices each chosen ore, mined or not, because caches and arenas can pay out ores that no
        // mine digs. Products get a price only if their recipe was handed out.
        for (const R resource : _ores) {
            _level->ItemSellPrices[resource] = _economy.Price(resource);
        }
        for (std::size_t i = 0; i < _nextProduct; ++i) {
            _level->ItemSellPrices[_products[i]->Produces] = _economy.Price(_products[i]->Produces);
        }
    }

    // Leaves out techs for things that the level does not have. The numbers are the ColumnIndex
    // values of the templates.
    bool WantsColumn(int column) const {
        switch (column) {
            case 4: return _smelters + _crafters > 0;
            case 5: return _specials > 0;
            case 7: return _crafters > 0;
            default: return true;
        }
    }

    void Techs() {
        if (Tutorial()) {
            return;
        }
        const std::vector<KelvTechTemplate> templates = KelvTechTemplate::Create();
        const std::size_t limit = _tier == 2 ? 16 : _tier == 3 ? 30 : templates.size();
        std::vector<int> chosen;  // template indexes
        for (std::size_t i = 0; i < templates.size() && chosen.size() < limit; ++i) {
            const KelvTechTemplate& node = templates[i];
            // DependsOn counts back from the node's own index: template 7 with a value of 2
            // depends on template 5. A node whose parent was left out is left out as well, and so
            // is the whole branch below it.
            const bool parent =
                !node.DependsOn || std::ranges::find(chosen, static_cast<int>(i) - *node.DependsOn) != chosen.end();
            if (parent && WantsColumn(node.ColumnIndex)) {
                chosen.push_back(static_cast<int>(i));
            }
        }
        // Must hold at least one resource if any tech was chosen, since each tech is paid for from
        // this list.
        const std::vector<R> producible = Producible();
        for (std::size_t rank = 0; rank < chosen.size(); ++rank) {
            const KelvTechTemplate& node = templates[static_cast<std::size_t>(chosen[rank])];
            auto tech = std::make_shared<KelvTech>();
            // The ID comes from the template's index and not from the rank, so a tech keeps it
            // whichever others are left out.
            tech->ID = chosen[rank] + 1;
            tech->Name = node.Name;
            tech->Type = node.Type;
            tech->Value = node.Value;
            if (node.DependsOn) {
                tech->Prereqs.push_back(chosen[rank] - *node.DependsOn + 1);
            }
            const double worth = 50 * _scale * std::pow(1.16, static_cast<double>(rank));
            // Splits the techs evenly over the resources in their order: with 4 resources and 40
            // techs, ranks 0 to 9 cost the first and 10 to 19 the second. The worth meanwhile
            // grows 16 percent per rank, from 50 to about 221 at rank 10 on a scale of 1.
            const std::size_t pick = rank * producible.size() / chosen.size();
            const R resource = producible[pick];
            tech->Cost[resource] = std::ceil(Round3(worth / _economy.Price(resource)));
            // Every third tech also asks for half its worth in the first resource. Where that is
            // already the main cost it is skipped, as it would overwrite it.
            if (rank % 3 == 2 && resource != producible.front()) {
                tech->Cost[producible.front()] = std::ceil(Round3(worth / 2 / _economy.Price(producible.front())));
            }
            _level->Techs[tech->ID] = tech;
        }
    }

    const LevelRecipe& _recipe;
    const Economy& _economy;
    const MapDetails& _map;
    // Declared before _progress, which is worked out from it: members are set up in the order of
    // these lines.
    const int _tier;
    const double _progress;
    const double _scale;
    Dice _dice;
    std::shared_ptr<KelvLevel> _level = std::make_shared<KelvLevel>();
    std::vector<TerritoryIDType> _order;
    Dictionary<TerritoryIDType, int> _distance;
    int _farthest = 0;
    std::vector<R> _ores;
    // The ores that some mine digs, which can be fewer than those in _ores.
    HashSet<R> _mined;
    std::vector<const ProductRecipe*> _products;
    // Also the number of recipes handed out, so the products before it are the ones that the level
    // teaches.
    std::size_t _nextProduct = 0;
    std::size_t _mines = 0;
    int _camps = 0, _makers = 0, _smelters = 0, _crafters = 0, _specials = 0, _hospitals = 0, _markets = 0;
    int _extras = 0, _powers = 0, _arenas = 0;
};

}  // namespace

// Covers only what can be reached from the start. The distances are optional: a null pointer
// leaves them out.
std::vector<TerritoryIDType> DistanceOrder(const MapDetails& map, TerritoryIDType start,
                                           Dictionary<TerritoryIDType, int>* distances) {
    Dictionary<TerritoryIDType, int> distance{{start, 0}};
    std::vector<TerritoryIDType> order{start};
    const std::vector<BonusIDType>& home = map.Territory(start).PartOfBonuses;
    const auto atHome = [&](TerritoryIDType id) {
        return std::ranges::any_of(map.Territory(id).PartOfBonuses,
                                   [&](BonusIDType bonus) { return std::ranges::find(home, bonus) != home.end(); });
    };
    // Ring by ring; within a ring the start's own bonuses come first, so that a player finishes home first.
    for (std::size_t ringStart = 0; ringStart < order.size();) {
        // Fixed before the ring is walked, since the order grows behind it. When a ring finds
        // nothing new, the start of the next one equals the size and the loop ends.
        const std::size_t ringEnd = order.size();
        std::vector<TerritoryIDType> next;
        for (std::size_t i = ringStart; i < ringEnd; ++i) {
            for (const auto& [neighbour, connection] : map.Territory(order[i]).ConnectedTo) {
                // A territory already reached keeps its first distance, which is the shortest
                // because the rings are walked in order.
                if (distance.emplace(neighbour, distance.at(order[i]) + 1).second) {
                    next.push_back(neighbour);
                }
            }
        }
        // Only the new ring is rearranged, and both halves keep the order in which they were
        // found. A home territory two steps away still comes after a foreign one that is one step
        // away.
        std::ranges::stable_partition(next, atHome);
        order.insert(order.end(), next.begin(), next.end());
        ringStart = ringEnd;
    }
    if (distances) {
        *distances = std::move(distance);
    }
    return order;
}

std::shared_ptr<KelvLevel> GenerateLevel(const LevelRecipe& recipe, const Economy& economy, const MapDetails& map) {
    return Layout(recipe, economy, map).Make();
}

std::vector<KelvOpponent> GenerateOpponents(const LevelRecipe& recipe, const KelvLevel& level, const MapDetails& map) {
    Assert::Fatal(recipe.Challenge, "Only challenges have opponents");
    auto player = KelvPlayer::Create(PlayerIDType(ChallengeOpponentID));
    // Dated by the recipes rather than the clock, so that the same recipes give the same document.
    const DateTime made = DateTime::Utc({2026, 1, 1});
    player->CreatedDate = made;
    // The artifacts that a new player comes with get the same fixed date as the player.
    for (const auto& slot : player->EquippedArtifacts) {
        slot->Acquired = ServerTime(true, made);
    }
    // Its automatic behaviours play it; later challenges give it stronger camps and mines.
    for (const KelvAPType type :
         {KelvAPType::AutoConquer, KelvAPType::AutoUpgradeArmyCamps, KelvAPType::AutoUpgradeMines,
          KelvAPType::AutoSmelt, KelvAPType::AutoSell, KelvAPType::AutoBuyTechs}) {
        // Each behaviour is set twice, here as an unlocked upgrade and below as a switch on the
        // player, so a new one has to go into both places.
        player->AP[type] = KelvAP{.Value = 1, .TimesUpgraded = 1, .DateUnlocked = made, .LastDateUpgraded = made};
    }
    player->AutoConquer = player->AutoUpgradeArmyCamps = player->AutoUpgradeMines = true;
    player->AutoSmelt = player->AutoSell = player->AutoBuyTechs = true;
    // Grows by 0.05 with each challenge: the tenth gives 0.5, recorded as ten upgrades.
    const double strength = 0.05 * recipe.ID;
    for (const KelvAPType type : {KelvAPType::ArmyCampProduction, KelvAPType::OreProduction}) {
        player->AP[type] =
            KelvAP{.Value = strength, .TimesUpgraded = recipe.ID, .DateUnlocked = made, .LastDateUpgraded = made};
    }
    // Repeats the search that Layout made from the same start on the same map, so it ends on the
    // territory where Make put the opponent's camp. Both must go on using DistanceOrder, or the
    // opponent would start away from its camp.
    const TerritoryIDType start = DistanceOrder(map, *level.StartingTerritories.begin()).back();
    return {KelvOpponent{.PlayerID = PlayerIDType(ChallengeOpponentID),
                         .Player = std::shared_ptr<KelvPlayer>(std::move(player)),
                         .StartingTerritories = {start}}};
}

}  // namespace quorvel::idlelevels
