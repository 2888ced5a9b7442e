/*
 * Holds the shipped Idle levels against the recipes, maps and catalogue they come from. The
 * fixture loads maps, recipes and levels once, and the tests share them as constants; the test
 * that damages a level works on copies read from its text. Some tests make the documents again and
 * compare the text, some look into the loaded levels, and some play them through PlayLevel or
 * PlayChallenge. The last one runs the simulator program twice to carry a save from one process to
 * another.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <map>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/wait.h>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/levels/kelv_challenge_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_old_levels.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_opponent_xml.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "tests/support/paths.hpp"
#include "tools/idlelevels/core/generator.hpp"
#include "tools/idlelevels/core/level_rules.hpp"
#include "tools/idlelevels/core/map_json.hpp"
#include "tools/idlelevels/core/playing.hpp"
#include "tools/idlelevels/core/recipes.hpp"
#include "tools/idlelevels/core/shipped.hpp"

// The Idle levels that the game ships: made from the recipes again to the byte, sound by every rule, true to their
// maps, and played whole where they are short.

namespace quorvel::idlelevels {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

// Loads what the tests share on first use and keeps it until the process ends, as reading it again
// for each test would be slow. Shipped() asks for Maps() while it is being built, so the maps are
// complete before the levels and are destroyed after them.
class IdleLevels : public testing::Test {
protected:
    static const MapShelf& Maps() {
        static const MapShelf maps(test::SourceDir() / "assets");
        return maps;
    }
    static const Recipes& TheRecipes() {
        static const Recipes recipes = ReadRecipes(test::SourceDir() / "assets");
        return recipes;
    }
    static const std::vector<ShippedLevel>& Shipped() {
        static const std::vector<ShippedLevel> shipped = LoadShippedLevels(test::SourceDir(), Maps());
        return shipped;
    }
    // Looks a level up by its key, such as "l2" for a level or "c8" for a challenge. An unknown
    // key throws, which fails the test that asked, so callers need not check the result. The
    // reference points into the shared list and stays valid for the whole run.
    static const ShippedLevel& Find(std::string_view key) {
        for (const ShippedLevel& level : Shipped()) {
            if (level.Key == key) {
                return level;
            }
        }
        throw std::out_of_range("No shipped level " + std::string(key));
    }
};

TEST_F(IdleLevels, TheShippedDocumentsAreWhatTheRecipesMake) {
    // The rows that the game ships a document of. The build compiles in one for every level of the path, hardened
    // level and challenge whose map is drawn; a level after the path whose map is drawn since waits for the next run of
    // the generator, with its calibration, and is listed below.
    HashSet<std::string> shipped;
    for (const ShippedLevel& level : Shipped()) {
        shipped.insert(level.Key);
    }
    // Makes documents for the battles, which are not among the shipped levels, and for the rows
    // whose key is shipped. A row with neither is left out, so a level that still waits for the
    // generator cannot upset the comparisons below.
    const ShippedDocuments documents = MakeDocuments(
        TheRecipes(), Maps(), [&](const LevelRecipe& row) { return row.Battle || shipped.contains(row.Key()); });
    for (const LevelRecipe& row : TheRecipes().Levels) {
        // Battles and levels that ship as files are left out here. A challenge counts whatever its
        // ID, and a row whose map is not on the shelf is passed over.
        if (!row.Battle && (row.Challenge || !ShipsAsFile(row.ID)) && Maps().Find(row.Map)) {
            EXPECT_TRUE(shipped.contains(row.Key())) << row.Key() << " has its map but is not compiled in";
        }
    }
    for (const ShippedLevel& level : Shipped()) {
        SCOPED_TRACE(level.Key);
        if (level.Challenge) {
            // A challenge is made as a pair of texts, the level first and its opponents second. A
            // shipped level that the recipes did not make throws at this lookup and so fails the
            // test too.
            EXPECT_EQ(level.Xml, documents.Challenges.at(*level.Challenge).first);
            EXPECT_EQ(level.OpponentsXml, documents.Challenges.at(*level.Challenge).second);
        } else {
            EXPECT_EQ(level.Xml, documents.Levels.at(level.LevelID));
        }
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir() / "assets/idle/OldKelvLevels")) {
        // The file's name without its extension is the level's ID, so a file with a name that does
        // not begin with a number makes stoi throw. The check after it stops the test before the
        // lookup of a document that was not made.
        const int id = std::stoi(entry.path().stem().string());
        ASSERT_TRUE(documents.Levels.contains(id)) << entry.path();
        const std::string text = *KelvOldLevels::ReadLocal(test::SourceDir() / "assets/idle", KelvLevelIDType(id), 19);
        EXPECT_EQ(text, documents.Levels.at(id)) << id;
        ++files;
    }
    int afterThePath = 0;
    for (const auto& [id, text] : documents.Levels) {
        afterThePath += ShipsAsFile(id) ? 1 : 0;
    }
    // The loop over the folder finds a file that has no document. Comparing the counts finds the
    // opposite, a document after the path whose file was not written.
    EXPECT_EQ(files, afterThePath);
    EXPECT_EQ(TheRecipes().Levels.size(), 60u + 31u + 2u) << "a row for every level, challenge and battle";
    for (const auto& [battle, text] : documents.Battles) {
        EXPECT_EQ(ReadText(BattleLevelFile(test::SourceDir(), battle)), text) << "Run quorvel-idle-levels generate";
    }
    EXPECT_EQ(documents.Battles.size(), 2u);
    for (const LevelRecipe& row : TheRecipes().Levels) {
        if (!row.Battle && !row.Challenge && ShipsAsFile(row.ID) && !shipped.contains(row.Key()) &&
            Maps().Find(row.Map)) {
            // Printed and not asserted, because a newly drawn map is no error: its level is
            // calibrated before it is generated.
            std::cout << row.Key() << " has its map now: calibrate and generate it\n";
        }
    }
}

TEST_F(IdleLevels, EveryDocumentIsSoundTrueToItsMapAndReadsBackToTheByte) {
    std::size_t documents = 0;
    for (const ShippedLevel& shipped : Shipped()) {
        SCOPED_TRACE(shipped.Key);
        const KelvLevel& level = *shipped.Level;
        EXPECT_THAT(BrokenRules(level, *shipped.Map), IsEmpty());
        // Writing the loaded level again must give the very text it was read from, which shows
        // that reader and writer agree on every part of the shipped documents.
        EXPECT_EQ(KelvLevelSerialization::Serialize(level), shipped.Xml);
        ++documents;
        EXPECT_EQ(level.Version, 1);
        if (shipped.Challenge) {
            const int k = *shipped.Challenge;
            // A challenge carries the ID one above its own number and is played on that level's
            // map: challenge 8 has level ID 9 and the map of level 9. It has no revision of its
            // own.
            EXPECT_EQ(level.ID, KelvLevelIDType(k + 1));
            EXPECT_EQ(level.LevelRevision, std::nullopt);
            EXPECT_EQ(level.MapID, KelvLevelInfo::GetLevelByID(KelvLevelIDType(k + 1)).MapID);
            // An assertion and not an expectation, since the lines below read the first opponent.
            ASSERT_EQ(shipped.Opponents.size(), 1u);
            EXPECT_EQ(shipped.Opponents[0].PlayerID, PlayerIDType(-1000));
            EXPECT_TRUE(shipped.Map->Territories.contains(*shipped.Opponents[0].StartingTerritories.begin()));
            EXPECT_EQ(KelvOpponentSerialization::Serialize(shipped.Opponents), shipped.OpponentsXml);
            // A challenge brings a second text, its opponents. With 60 levels and 31 challenges
            // that makes 60 + 2 * 31 = 122 documents, the number checked at the end.
            ++documents;
        } else {
            const KelvLevelInfo& info = KelvLevelInfo::GetLevelByID(KelvLevelIDType(shipped.LevelID));
            EXPECT_EQ(level.ID, info.ID);
            EXPECT_EQ(level.LevelRevision, info.LevelRevision);
            EXPECT_EQ(level.Name, info.Name);
            EXPECT_EQ(level.MapID, info.MapID);
            EXPECT_EQ(shipped.Map->VisionRevision, info.MapRevision) << "the catalogue names another revision";
            // The catalogue holds the compressed text of exactly those levels that do not ship as
            // files, so a level comes from one place or the other and not from both.
            EXPECT_EQ(info.LevelXmlCompressed.has_value(), !ShipsAsFile(shipped.LevelID));
        }
    }
    // Every level and challenge of the recipes is made and shipped: 91 levels and the 31 challenges' opponents. The
    // battles' levels ship apart, for the server, and are compared with their recipes above.
    const auto battles = std::ranges::count_if(TheRecipes().Levels, [](const LevelRecipe& row) { return row.Battle; });
    EXPECT_EQ(Shipped().size() + static_cast<std::size_t>(battles), TheRecipes().Levels.size());
    EXPECT_EQ(documents, 122u);
}

// Checks the first level twice over: by sums made from its own prices, which show that the first
// mine and the first upgrade come soon enough, and then by playing it to the end.
TEST_F(IdleLevels, TheTutorialTeachesOneThingAtATime) {
    const ShippedLevel& tutorial = Find("l1");
    const KelvLevel& level = *tutorial.Level;
    const MapDetails& map = *tutorial.Map;
    EXPECT_EQ(level.LevelRevision, 1);
    EXPECT_EQ(map.ID, MapIDType(70306));
    // Gives back all territories of that name, so that the size check below tells a name that is
    // absent from one that is there twice.
    const auto named = [&](std::string_view name) {
        std::vector<TerritoryIDType> found;
        for (const auto& [id, territory] : map.Territories) {
            if (territory.Name == name) {
                found.push_back(id);
            }
        }
        return found;
    };
    for (const char* name : {"Argentina", "Peru", "Venezuela"}) {
        EXPECT_EQ(named(name).size(), 1u) << name;
    }
    ASSERT_EQ(level.StartingTerritories.size(), 1u);
    const TerritoryIDType start = *level.StartingTerritories.begin();
    // The start borders Argentina, which the test finds by name and not by ID.
    EXPECT_TRUE(map.Territory(start).ConnectedTo.contains(named("Argentina").front()));
    const auto* camp =
        dynamic_cast<const KelvAssetArmyCamp*>(level.GetReward(KelvRewardLocation::FromTerritory(start))->Asset.get());
    // The cast gives null when the start holds another kind of asset, so this must stop the test
    // before the upgrade costs are read.
    ASSERT_NE(camp, nullptr);
    ASSERT_FALSE(camp->UpgradeCosts.empty());

    // Held South America pays for the conquest of a mine next to it, whose ore pays for the camp's upgrade.
    const BonusDetails* southAmerica = nullptr;
    for (const auto& [id, bonus] : map.Bonuses) {
        if (bonus.Name == "South America") {
            southAmerica = &bonus;
        }
    }
    ASSERT_NE(southAmerica, nullptr);
    EXPECT_TRUE(std::ranges::find(southAmerica->Territories, start) != southAmerica->Territories.end());
    const KelvAssetMine* mine = nullptr;
    double mineCost = 0;
    for (const auto& [location, asset] : level.AllAssetsWithLocations()) {
        const TerritoryIDType where = KelvRewardLocation(location).TerritoryID();
        const bool nextToHome = std::ranges::any_of(southAmerica->Territories, [&](TerritoryIDType home) {
            return map.Territory(home).ConnectedTo.contains(where);
        });
        // Takes the first mine in the level's own order that borders a territory of South America,
        // not the cheapest or the nearest. The sums below are about this one.
        if (!mine && nextToHome && asset->Kind() == KelvAssetKind::Mine) {
            mine = dynamic_cast<const KelvAssetMine*>(asset.get());
            mineCost = level.TerritoryCost.at(where);
        }
    }
    ASSERT_NE(mine, nullptr) << "no mine borders South America";
    double homeCost = 0;
    for (const TerritoryIDType home : southAmerica->Territories) {
        // The start is held from the beginning and costs nothing, so it is left out of the price
        // of the continent.
        homeCost += home == start ? 0 : level.TerritoryCost.at(home);
    }
    // A level-1 camp of a first-revision level makes 1.5 + 1 + 0.1 + 3 armies a second.
    const double armiesPerSecond = 5.6;
    // Armies needed divided by armies a second gives seconds, and four minutes are 240 of them. At
    // 5.6 a second the rest of the continent and the mine must together cost less than 1344
    // armies.
    EXPECT_LT((homeCost + mineCost) / armiesPerSecond, 4 * 60) << "the mine takes too long to reach";
    // A level-1 mine of a first-revision level digs 0.3 + 1 + 2 ore a second, sold at the multiplier's price.
    const KelvResourceType ore = mine->Resources.begin()->first;
    // The resource's own multiplier scales what the mine digs. With a multiplier of 1 and a price
    // of 1, four minutes bring 3.3 * 240 = 792 money, and the camp's first upgrade would have to
    // cost less than that.
    const double orePerSecond = 3.3 * mine->Resources.begin()->second;
    EXPECT_LT(camp->UpgradeCosts[0] / (orePerSecond * level.BaseSellPrice(ore)), 4 * 60)
        << "the ore pays for the upgrade too slowly";

    // Steps of one simulated second, given up after a simulated hour, so that a level that cannot
    // be won fails here and does not run on.
    const PlayedLevel run = PlayLevel(tutorial.Level, tutorial.Map, {.StepSeconds = 1, .LimitSeconds = 3600});
    EXPECT_TRUE(run.Won);
    // Between 10 and 16 simulated minutes pass.
    EXPECT_NEAR(run.SimulatedSeconds / 60, 13, 3) << "about thirteen minutes";
}

// An arena is a game against another player on a duel of the server's quick-match pool, which every player has open:
// a few on each level of the path from the second on, none on the tutorial or a challenge, whose opponent is the
// computer.
TEST_F(IdleLevels, ArenasStandOnEveryLevelAfterTheTutorialOnTheOpenDuel) {
    for (const ShippedLevel& shipped : Shipped()) {
        SCOPED_TRACE(shipped.Key);
        const auto arenas = shipped.Level->AllArenasWithLocations();
        if (shipped.Challenge || shipped.LevelID == 1) {
            EXPECT_THAT(arenas, IsEmpty());
            continue;
        }
        EXPECT_EQ(arenas.size(), 2u);
        for (const auto& [location, arena] : arenas) {
            EXPECT_EQ(arena->TemplateID, BuiltInTemplate::Strategic1v1);
            EXPECT_FALSE(shipped.Level->StartingTerritories.contains(KelvRewardLocation(location).TerritoryID()))
                << "an arena is won after its land is taken";
        }
    }
    // The arena's cache outweighs the caches around it: on level 2, several of its largest.
    const KelvLevel& two = *Find("l2").Level;
    // The arena's own reward is kept apart from the territory's cache, so the arenas do not raise
    // this figure. If the largest cache held 500 money, an arena would have to pay more than 1000.
    double largest = 0;
    for (const auto& [id, reward] : two.TerritoryReward) {
        if (reward.Cache) {
            largest = std::max(largest, reward.Cache->Money);
        }
    }
    for (const auto& [location, arena] : two.AllArenasWithLocations()) {
        EXPECT_GT(arena->Reward.Money, 2 * largest) << location;
        EXPECT_GT(arena->Reward.Armies, 0);
        EXPECT_EQ(arena->Reward.Resources.size(), 1u);
    }
}

/// A battle's Attack is won by taking the territory that holds one: each battle holds its row's attacks in order along
/// the way, the first where the cache nearest the start would lie, each alone there so that the map shows it.
TEST_F(IdleLevels, EachBattleHoldsItsRowsAttacksAlongTheWayFromTheNearestCache) {
    for (const LevelRecipe& row : TheRecipes().Levels) {
        if (!row.Battle) {
            // Attacks belong to battles alone, so a row of any other kind must list none.
            EXPECT_THAT(row.Attacks, IsEmpty()) << row.Key();
            continue;
        }
        SCOPED_TRACE(row.Key());
        // Besides fixing the least number, this keeps the last check from passing on two empty
        // values.
        ASSERT_GE(row.Attacks.size(), 4u);
        const auto level = KelvLevelSerialization::Deserialize(ReadText(BattleLevelFile(test::SourceDir(), row.ID)));
        // The same level without its attacks has a cache of money and armies wherever this one has an attack.
        LevelRecipe withoutAttacks = row;
        // Cleared in a copy of the row, as the recipes are shared by the other tests.
        withoutAttacks.Attacks.clear();
        const auto plain =
            KelvLevelSerialization::Deserialize(MakeLevelDocument(withoutAttacks, TheRecipes(), *Maps().Find(row.Map)));
        std::vector<KelvBattleAttack> held;
        std::optional<TerritoryIDType> firstCache, firstAttack;
        // Walks both levels in the order in which the territories are listed, so that the attacks
        // are collected in the order the row must have them. Looking up a territory that one of
        // the levels lacks throws.
        for (const TerritoryIDType terrID : level->TerritoryOrder) {
            const KelvReward& reward = level->TerritoryReward.at(terrID);
            const KelvReward& before = plain->TerritoryReward.at(terrID);
            // Asked of the level without attacks, because in the real one the attack has taken the
            // cache's place. An asset beside the cache rules the territory out.
            const bool moneyCache = before.Cache && before.Cache->Money > 0 && !before.Asset;
            if (moneyCache && !level->StartingTerritories.contains(terrID) && !firstCache) {
                firstCache = terrID;
            }
            if (reward.Attack) {
                EXPECT_TRUE(moneyCache) << terrID.GetValue();
                EXPECT_TRUE(!reward.Cache && !reward.Asset && !reward.Recipe && !reward.Power && !reward.Arena &&
                            !reward.DigSite)
                    << "alone on " << terrID.GetValue() << ": " << reward.ToString();
                EXPECT_FALSE(level->StartingTerritories.contains(terrID));
                held.push_back(*reward.Attack);
                // Keeps the first territory found: once this holds a value, value_or gives that
                // same value back for the later attacks.
                firstAttack = firstAttack.value_or(terrID);
            }
        }
        EXPECT_EQ(held, row.Attacks);
        EXPECT_EQ(firstAttack, firstCache);
    }
}

TEST_F(IdleLevels, LevelTwoStartsOnOneTerritory) {
    EXPECT_EQ(Find("l2").Level->StartingTerritories.size(), 1u);
}

/// What a player reads of a level grows along the path, the path that opens after a super ascension starting afresh:
/// a level may be cheaper than the one before on a map of another shape, but never by much. Every kind of price is
/// checked, not the territories' alone, and a hardened level, three times as long, asks more than its level of each.
TEST_F(IdleLevels, TheAmountsGrowAlongThePath) {
    // Takes its list by value because it sorts it. Of an even number it gives the upper of the
    // middle two, so 1, 2, 3 and 4 give 3. An empty list gives 0, which the loop over the path
    // takes to mean that the level has none of that kind.
    const auto median = [](std::vector<double> values) {
        std::ranges::sort(values);
        return values.empty() ? 0 : values[values.size() / 2];
    };
    using Amounts = std::map<std::string, double>;
    // Boils a level down to one typical price for each kind of thing to pay for. The median is
    // used so that a single very dear or very cheap one does not decide the comparison between
    // levels.
    const auto amounts = [&](const KelvLevel& level) {
        std::vector<double> territories, camps, mines, techs, digs, mercenaries;
        for (const auto& [terrID, cost] : level.TerritoryCost) {
            territories.push_back(cost);
        }
        for (const auto& [location, asset] : level.AllAssetsWithLocations()) {
            if (asset->Kind() == KelvAssetKind::ArmyCamp && !asset->UpgradeCosts.empty()) {
                // The first upgrade stands for the whole asset, as it is the price a player meets
                // first; assets without upgrades are left out.
                camps.push_back(asset->UpgradeCosts.front());
            } else if (asset->Kind() == KelvAssetKind::Mine && !asset->UpgradeCosts.empty()) {
                mines.push_back(asset->UpgradeCosts.front());
            } else if (const auto* camp = dynamic_cast<const KelvAssetMercenaryCamp*>(asset.get())) {
                // The price of hiring everyone left in the camp: 200 armies at 3 each count as
                // 600.
                mercenaries.push_back(camp->NumArmiesLeft * camp->CostPerArmy);
            }
        }
        for (const auto& [id, tech] : level.Techs) {
            double worth = 0;
            for (const auto& [resource, amount] : tech->Cost) {
                // Techs are paid in resources, which can differ from one tech to the next, so
                // their costs are turned into money at the base price to be comparable. Ten of
                // something worth 5 and two of something worth 50 come to 150.
                worth += amount * level.BaseSellPrice(resource);
            }
            techs.push_back(worth);
        }
        for (const auto& [location, reward] : level.AllRewardsWithLocations()) {
            if (reward->DigSite) {
                digs.push_back(reward->DigSite->Cost);
            }
        }
        return Amounts{{"territory", median(territories)},
                       {"camp upgrade", median(camps)},
                       {"mine upgrade", median(mines)},
                       {"tech", median(techs)},
                       {"dig", median(digs)},
                       {"mercenaries", median(mercenaries)}};
    };
    // The two stretches of the path are measured apart: the record starts empty again at level 33,
    // so its lower prices are not held against those of level 32.
    for (const auto& [first, last] : {std::pair(2, 32), std::pair(33, 49)}) {
        Amounts most;
        for (int id = first; id <= last; ++id) {
            for (const auto& [kind, amount] : amounts(*Find("l" + std::to_string(id)).Level)) {
                if (amount > 0) {
                    // Compared with the highest amount so far, not with the level just before, so
                    // that a slow slide downwards is found as well. After a peak of 900 a later
                    // level must ask more than 300. The first amount of a kind is compared with 0,
                    // as the map makes a new entry from nothing.
                    EXPECT_GT(amount, most[kind] / 3) << kind << " on level " << id;
                    most[kind] = std::max(most[kind], amount);
                }
            }
        }
    }
    for (const ShippedLevel& hardened : Shipped()) {
        // A hardened level has the ID of its level plus 10000, so 10005 is measured against "l5".
        // The key's first letter leaves the challenges out.
        if (hardened.Key.starts_with("l") && hardened.LevelID > 10000) {
            const Amounts base = amounts(*Find("l" + std::to_string(hardened.LevelID - 10000)).Level);
            for (const auto& [kind, amount] : amounts(*hardened.Level)) {
                // Strictly more than one and a half times the plain level's amount: a tech price
                // of 400 calls for more than 600. A kind that the plain level lacks counts as 0
                // there, and the hardened one must still have some of it.
                EXPECT_GT(amount, 1.5 * base.at(kind)) << kind << " on level " << hardened.Key;
            }
        }
    }
}

TEST_F(IdleLevels, ShortLevelsArePlayedWholeNearTheirEstimates) {
    const ManualClock clock(DateTime::Utc({2026, 1, 1}));
    for (const char* key : {"l2", "l3"}) {
        const ShippedLevel& shipped = Find(key);
        const double estimate = EstimateSeconds(shipped.LevelID);
        // The limit of twice the estimate lies well above the longest time accepted below, so a
        // slow run still ends and shows its time. For an estimate of 1000 seconds the run may take
        // from 500 to 1250 and is stopped at 2000.
        const PlayedLevel run =
            PlayLevel(shipped.Level, shipped.Map, {.StepSeconds = StepFor(estimate), .LimitSeconds = 2 * estimate});
        EXPECT_TRUE(run.Won) << key;
        EXPECT_EQ(run.Health, std::nullopt) << key;
        EXPECT_GT(run.SimulatedSeconds, 0.5 * estimate) << key;
        EXPECT_LT(run.SimulatedSeconds, 1.25 * estimate) << key;
    }
    // Places change hands in this one, recipes among them.
    const ShippedLevel& challenge = Find("c8");
    const PlayedLevel run = PlayChallenge(8, challenge.Level, challenge.Map, challenge.Opponents, 1);
    // Asks that the challenge came to an end, not that the player won it, since the point here is
    // that both sides play.
    EXPECT_TRUE(run.Ended);
    EXPECT_EQ(run.Health, std::nullopt);
    EXPECT_GT(run.OpponentsHeld, 1u) << "the opponent plays too";
}

/// A level that keeps every rule, and one fault of each kind put into a copy of it.
TEST_F(IdleLevels, TheRulesFindEachKindOfFault) {
    const ShippedLevel& sound = Find("l9");
    ASSERT_THAT(BrokenRules(*sound.Level, *sound.Map), IsEmpty());
    // Reads a fresh level from the shipped text for each fault, so that one fault does not carry
    // over into the next check and the shared level stays whole. The faults found come back as
    // lines of one string; the checks look for the expected words in it and allow others beside
    // them.
    const auto broken = [&](const std::function<void(KelvLevel&)>& damage) {
        KelvLevel level = *KelvLevelSerialization::Deserialize(sound.Xml);
        damage(level);
        std::string faults;
        for (const std::string& fault : BrokenRules(level, *sound.Map)) {
            faults += fault + "\n";
        }
        return faults;
    };
    const TerritoryIDType start = *sound.Level->StartingTerritories.begin();
    // Finds the first territory that holds an asset of this kind and throws if there is none.
    // Walking the rewards gives them as constants, hence the cast; the level passed in is the
    // lambda's own copy and may be changed.
    const auto assetAt = [&](KelvLevel& level, KelvAssetKind kind) -> std::pair<TerritoryIDType, KelvReward*> {
        for (auto& [id, reward] : level.TerritoryReward) {
            if (reward.Asset && reward.Asset->Kind() == kind) {
                return {id, &const_cast<KelvReward&>(reward)};
            }
        }
        throw std::out_of_range("no such asset");
    };
    EXPECT_THAT(broken([&](KelvLevel& l) { l.TerritoryCost.erase(l.TerritoryOrder.back()); }), HasSubstr("no cost"));
    EXPECT_THAT(broken([&](KelvLevel& l) { l.BonusReward.erase(l.BonusReward.begin()); }), HasSubstr("no reward"));
    EXPECT_THAT(broken([&](KelvLevel& l) { l.TerritoryReward[start].Asset = nullptr; }), HasSubstr("no army camp"));
    // The recipe also stays where it was, so this one change breaks two rules at once, and both
    // must be reported.
    EXPECT_THAT(broken([&](KelvLevel& l) { l.TerritoryReward[start].Recipe = l.AllRecipesWithLocations()[0].second; }),
                testing::AllOf(HasSubstr("learnt in two places"), HasSubstr("start holds a recipe")));
    EXPECT_THAT(broken([&](KelvLevel& l) {
                    auto [mine, reward] = assetAt(l, KelvAssetKind::Mine);
                    // Cloned before its ID is changed, so that the change is made to an object
                    // that belongs to this reward alone.
                    reward->Asset = reward->Asset->Clone();
                    reward->Asset->ID = "camp1";
                }),
                HasSubstr("used twice"));
    EXPECT_THAT(broken([&](KelvLevel& l) { assetAt(l, KelvAssetKind::Mortar).second->Cache = KelvCache{.Money = 5}; }),
                HasSubstr("shares"));
    EXPECT_THAT(broken([&](KelvLevel& l) {
                    auto mortar = assetAt(l, KelvAssetKind::Mortar).second->Asset;
                    // Given an ID of its own, as the clone would otherwise break the rule against
                    // using an ID twice as well.
                    l.BonusReward.begin().value().Asset = mortar->Clone();
                    l.BonusReward.begin().value().Asset->ID = "mortar on a bonus";
                }),
                HasSubstr("no territory"));
    EXPECT_THAT(broken([&](KelvLevel& l) {
                    auto tech = std::make_shared<KelvTech>(*l.Techs.begin()->second);
                    // Techs are held by shared pointer, so a changed copy takes the place of the
                    // old one under the same ID. It asks for the tech numbered one above itself,
                    // which must be reported.
                    tech->Prereqs = {tech->ID + 1};
                    l.Techs[tech->ID] = tech;
                }),
                HasSubstr("needs tech"));
    EXPECT_THAT(broken([&](KelvLevel& l) {
                    auto tech = std::make_shared<KelvTech>(*l.Techs.begin()->second);
                    // A resource that this level has no way of making, so that the tech could not
                    // be paid for.
                    tech->Cost = {{KelvResourceType::RoboticArm, 1}};
                    l.Techs[tech->ID] = tech;
                }),
                HasSubstr("cannot make"));
    EXPECT_THAT(broken([&](KelvLevel& l) {
                    auto tech = std::make_shared<KelvTech>(*l.Techs.begin()->second);
                    tech->Name = "Not in the tree";
                    l.Techs[tech->ID] = tech;
                }),
                HasSubstr("no place in the tech tree"));
    // Gives the arena at place n in the level's list, and throws if there are fewer. The location
    // is copied into a string of its own, so it does not depend on the list it was taken from.
    const auto arenaAt = [](KelvLevel& l, std::size_t n) -> KelvArena& {
        const std::string location = std::string(l.AllArenasWithLocations().at(n).first);
        return *const_cast<KelvReward&>(l.TerritoryReward.at(KelvRewardLocation(location).TerritoryID())).Arena;
    };
    // Needs two arenas on the level, which the test of the arenas above asserts.
    EXPECT_THAT(broken([&](KelvLevel& l) { arenaAt(l, 1).ID = arenaAt(l, 0).ID; }), HasSubstr("used twice"));
    EXPECT_THAT(broken([&](KelvLevel& l) { arenaAt(l, 0).Reward = KelvCache{}; }), HasSubstr("pays nothing"));
    EXPECT_THAT(broken([&](KelvLevel& l) { l.ItemSellPrices[l.ItemSellPrices.begin()->first] = 0; }),
                HasSubstr("price"));
    EXPECT_THAT(broken([&](KelvLevel& l) {
                    const auto [location, recipe] = l.AllRecipesWithLocations().front();
                    auto instant = std::make_shared<KelvRecipe>(*recipe);
                    // A recipe that takes no time at all must be reported.
                    instant->Ticks = 0;
                    l.TerritoryReward[KelvRewardLocation(location).TerritoryID()].Recipe = instant;
                }),
                HasSubstr("ticks"));
}

/// What the simulator program printed, and its exit status.
std::pair<std::string, int> Simulate(const std::string& arguments) {
    // The shell first changes into the source folder and starts the program only if that worked.
    // Sending errors to the same stream puts them into the output that a failed check prints.
    const std::string command = fmt::format("cd '{}' && '{}/bin/quorvel-idle-sim' {} 2>&1", test::SourceDir().string(),
                                            test::BuildDir().string(), arguments);
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return {"", -1};
    }
    std::string output;
    std::array<char, 4096> buffer{};
    // Reads until fread gives nothing more, at the end of the output or on an error. The length is
    // passed on because the buffer is not ended by a zero.
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        output.append(buffer.data(), read);
    }
    // Waits for the program to end and gives its status in packed form. The exit code can be taken
    // out only after a normal exit; any other end is told as -1, the same as a pipe that could not
    // be opened.
    const int status = pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(IdleLevels, ASaveMadeInTheMiddleOfALevelGoesOnInAnotherProcessAsInTheFirst) {
    // Holds the save between the two runs and must live until the second has read it.
    const test::TempDir folder;
    const auto [first, firstStatus] =
        Simulate(fmt::format("--level l2 --save '{}' --at 20000 --until 40000", folder.Path().string()));
    ASSERT_EQ(firstStatus, 0) << first;
    // Runs with the same two times as the first, but starts from the save and not from a new
    // level.
    const auto [second, secondStatus] =
        Simulate(fmt::format("--level l2 --resume '{}' --at 20000 --until 40000", folder.Path().string()));
    ASSERT_EQ(secondStatus, 0) << second;
    // Cuts the line that starts with this name out of the output, without its line break. A name
    // that is not there gives an empty string, and a last line without a break is taken to the
    // end.
    const auto line = [](const std::string& output, std::string_view name) {
        const std::size_t at = output.find(std::string(name) + ": ");
        return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
    };
    // Takes one field out of a digest, up to the next space: "money=12 holdings=3 x" gives
    // "holdings=3". A digest without the field makes substr throw, which fails the test.
    const auto holdings = [](const std::string& digest) {
        const std::size_t at = digest.find("holdings=");
        return digest.substr(at, digest.find(' ', at) - at);
    };
    // The same to the byte as the save read back in the first process; as the session that was saved in what the
    // player holds, its money and armies apart by what 15 significant digits leave out.
    ASSERT_THAT(line(second, "restored"), HasSubstr("documents="));
    // The check before this one has shown that the line is there; otherwise two empty strings
    // would count as equal.
    EXPECT_EQ(line(second, "restored"), line(first, "restored"));
    EXPECT_EQ(holdings(line(second, "restored")), holdings(line(first, "saved")));
    const auto money = [](const std::string& digest) {
        // Skips the six characters of "money=" to reach the number.
        const std::size_t at = digest.find("money=") + 6;
        return std::stod(digest.substr(at, digest.find(' ', at) - at));
    };
    // The margin is a thousandth of the saved money, so 50000 may come back off by 50.
    EXPECT_NEAR(money(line(second, "restored")), money(line(first, "saved")), 1e-3 * money(line(first, "saved")));
}

}  // namespace
}  // namespace quorvel::idlelevels
