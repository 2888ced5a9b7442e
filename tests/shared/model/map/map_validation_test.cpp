/*
 * Spoils a sound map in one way at a time and checks what validation says about it.
 * IsReadyForPlaying returns nothing for a map that is ready, and otherwise a text with one line or
 * more per problem. The flags (false, true) ask for the full check, including names and twin
 * bonuses, and (true, false) for the looser one that testing a map needs. Contradictory records
 * are reported as corruption, apart from the mistakes an author can make.
 */
#include <gmock/gmock.h>

#include "shared/foundation/core/random.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::Optional;
using testing::StartsWith;

/// A sound map to be spoilt.
struct Draft {
    // The amounts sit exactly on the two limits, so a single step further makes either bonus
    // invalid.
    MapDetails Map = MapBuilder::Line(3).Bonus(1, 1000, {1, 2}).Bonus(2, -1000, {3});

    // Uses at(), so that a mistyped ID throws instead of quietly adding a territory to the map.
    TerritoryDetails& Territory(int id) { return Map.Territories.at(Tid(id)); }
    BonusDetails& Bonus(int id) { return Map.Bonuses.at(Bid(id)); }
};

TEST(MapValidation, FindsRecordsThatContradictEachOther) {
    // Links must lead to another existing territory, exist in both directions with the same wrap,
    // and carry the ID they are filed under. Each territory a bonus lists must exist and list that
    // bonus in return. Modes and scenarios may name only territories and scenario numbers that
    // exist.
    void (*const faults[])(Draft&) = {
        [](Draft& d) { d.Map.Connect(Tid(1), Tid(1)); },
        [](Draft& d) { d.Territory(1).ConnectedTo[Tid(9)] = {Tid(9)}; },
        [](Draft& d) { d.Territory(1).ConnectedTo[Tid(3)] = {Tid(3)}; },
        [](Draft& d) { d.Territory(1).ConnectedTo[Tid(2)].Wrap = TerritoryConnectionWrap::WrapHorizontally; },
        [](Draft& d) { d.Territory(1).ConnectedTo[Tid(2)].ID = Tid(3); },
        [](Draft& d) { d.Bonus(1).Territories.push_back(Tid(9)); },
        [](Draft& d) { d.Bonus(1).Territories.push_back(Tid(3)); },
        [](Draft& d) { d.Territory(1).PartOfBonuses.push_back(Bid(9)); },
        [](Draft& d) { d.Map.DefaultDistributionMode = DistributionIDType(1); },
        [](Draft& d) { d.Map.CreateDistributionMode(NormalDistribution{{Tid(9)}}); },
        [](Draft& d) {
            // Scenario 0 exists, so the missing territory 9 is the only fault. The next entry
            // turns this round: territory 1 exists and scenario 1 does not.
            d.Map.CreateDistributionMode(ScenarioDistribution{{{Tid(9), 0}}, {{0, "A"}}});
        },
        [](Draft& d) {
            d.Map.CreateDistributionMode(ScenarioDistribution{{{Tid(1), 1}}, {{0, "A"}}});
        },
    };
    for (const auto& spoil : faults) {
        // Reports the index of the failing entry. The subtraction works only because spoil is a
        // reference into the array; a copy would have an unrelated address.
        SCOPED_TRACE(&spoil - faults);
        Draft draft;
        spoil(draft);
        EXPECT_TRUE(draft.Map.ContainsErrors());
        // Corruption is reported even by the looser check.
        EXPECT_THAT(draft.Map.IsReadyForPlaying(true, false), Optional(StartsWith("Map is corrupt")));
    }

    // The reverse of a fault above passes: territory 1 claims bonus 2, which does not list it. A
    // built-in default mode needs no entry on the map, unlike ID 1 above.
    Draft tolerated;
    tolerated.Territory(1).PartOfBonuses.push_back(Bid(2));
    tolerated.Map.DefaultDistributionMode = DistributionMode::RandomCitiesDistribution;
    EXPECT_FALSE(tolerated.Map.ContainsErrors());
}

TEST(MapValidation, TellsTheAuthorEveryProblem) {
    // One character over the limit of 50.
    const std::string tooLong(51, 'x');
    // Messages are compared whole, so each case also proves that nothing else is reported. One
    // territory is too few for a mode, which therefore still "needs territories". Link names drop
    // the space and the hyphen, so "Bonus 2" and "Bonus-2" both become "Bonus2". Duplicate names
    // are found regardless of case, but "still named 'Unnamed'" matches the exact spelling, so
    // territory 3, "unnamed", appears only as a duplicate.
    const std::pair<std::function<void(Draft&)>, std::string> cases[] = {
        {[](Draft& d) { d.Map = MapBuilder::Line(1); },
         "Map must have at least two territories\nTerritory_1 (Territory 1) does not connect to any others\n"},
        {[&](Draft& d) { d.Map.CreateDistributionMode(NormalDistribution{{Tid(1)}}).Name = tooLong; },
         "Distribution mode \"" + tooLong +
             "\"'s name is too long.  Please limit the name to 50 characters\nDistribution mode \"" + tooLong +
             "\" needs territories assigned.\n"},
        {[](Draft& d) {
             // Both territories go to scenario 0, which leaves B empty while all references stay
             // valid.
             d.Map.CreateDistributionMode(ScenarioDistribution{{{Tid(1), 0}, {Tid(2), 0}}, {{0, "A"}, {1, "B"}}});
         },
         "Scenario B has no territories assigned.\n"},
        {[&](Draft& d) { d.Bonus(1).Name = tooLong; },
         "Bonus \"" + tooLong + "\"'s name is too long. Please limit bonus names to 50 characters.\n"},
        {[](Draft& d) { d.Map.CreateBonus(); }, "Bonus \"Unnamed\" has no territories assigned\n"},
        {[](Draft& d) { ++d.Bonus(1).Amount, --d.Bonus(2).Amount; },
         "Bonuses cannot award more than 1000 armies per turn.  Bonus \"Bonus 1\" awards 1001\n"
         "Bonuses cannot award less than -1000 armies per turn.  Bonus \"Bonus 2\" awards -1001\n"},
        {[](Draft& d) {
             // The same two territories in a different order still make the bonuses twins. The
             // later bonus is named first.
             d.Map = MapBuilder::Line(3).Bonus(1, 1, {3, 1}).Bonus(2, 1, {1, 3});
         },
         "Multiple bonuses contain the same territories.  Found conflict between \"Bonus 2\" and \"Bonus 1\"\n"},
        {[](Draft& d) { d.Bonus(1).Name = "é"; },
         "Bonus \"é\" does not have any ascii characters, and therefore can't be made into a bonus link.  Please "
         "rename the bonus and add a bonus link for it\n"},
        {[](Draft& d) { d.Bonus(1).Name = "Bonus-2"; },
         "2 bonuses resolve to the same bonus link name, \"Bonus2\".  Please ensure all bonuses have different names "
         "in ascii characters.\n"},
        {[](Draft& d) { d.Bonus(1).Name = "BONUS 2"; },
         "There are multiple bonuses named \"Bonus 2\".  Please ensure all bonuses have unique names.\n"},
        {[](Draft& d) { d.Territory(2).MiddlePointX = d.Territory(2).MiddlePointY = 0; },
         "The center point for Territory_2 (Territory 2) has not been set\n"},
        {[&](Draft& d) { d.Territory(2).Name = tooLong; },
         "The name for Territory_2 (" + tooLong + ") is too long.  Please limit territory names to 50 characters\n"},
        {[](Draft& d) { d.Territory(1).Name = "Unnamed", d.Territory(3).Name = "unnamed"; },
         "Territory_1 is still named 'Unnamed'.  Please ensure all territories are named.\n"
         "There are multiple territories named \"unnamed\".  Please ensure all territories have unique names. (1, "
         "3)\n"},
    };
    for (const auto& [spoil, problems] : cases) {
        Draft draft;
        spoil(draft);
        EXPECT_EQ(draft.Map.IsReadyForPlaying(false, true), problems);
    }
}

TEST(MapValidation, LimitsAreInclusiveAndCountCharacters) {
    Draft draft;
    // 50 characters but 51 bytes in UTF-8, so counting bytes would reject the name.
    draft.Territory(1).Name = std::string(49, 'x') + "é";
    for (int i = 0; i < 30; ++i) {
        // Two territories are enough for a mode, so the 30 modes raise no complaint of their own.
        draft.Map.CreateDistributionMode(NormalDistribution{{Tid(1), Tid(2)}});
    }
    EXPECT_EQ(draft.Map.IsReadyForPlaying(false, true), std::nullopt);
    // The 31st mode is also empty and brings a message of its own, hence the search for a part of
    // the text.
    draft.Map.CreateDistributionMode({});
    EXPECT_THAT(draft.Map.IsReadyForPlaying(false, true),
                Optional(HasSubstr("30 distribution modes.  This map has 31.")));

    // Blocks of one by one make as many bonuses as territories, so the argument sets the number of
    // bonuses directly.
    const auto oneBonusEach = [](int territories) {
        return CreateGridMap({.Territories = territories, .BonusWidth = 1, .BonusHeight = 1});
    };
    EXPECT_EQ(oneBonusEach(1500).IsReadyForPlaying(true, false), std::nullopt);
    EXPECT_THAT(oneBonusEach(1501).IsReadyForPlaying(true, false),
                Optional(HasSubstr("1500 bonuses.  This map has 1501.")));
}

TEST(MapValidation, TestingLetsNamesAndTwinBonusesPass) {
    // Replaces the default map. Both bonuses hold just territory 1, and both names become
    // "Unnamed", faults that the full check reports.
    Draft draft{MapBuilder::Line(2).Bonus(1, 1, {1}).Bonus(2, 1, {1})};
    draft.Territory(1).Name = draft.Territory(2).Name = "Unnamed";
    EXPECT_EQ(draft.Map.IsReadyForPlaying(true, false), std::nullopt);
}

TEST(MapValidation, ListsTheSmallerIslandWhereverTheWalkStarts) {
    // Two islands, 1 to 3 and 8 to 9. A walk that starts on 8 reaches two territories and misses
    // three, yet the report must still name 8 and 9 and not the larger island.
    MapDetails map = MapBuilder::Line(3).Connect(8, {9});
    // Makes the random starting points the same on every run, and the repeated walks give
    // different starts a chance to occur.
    const ScopedRandomSeed seed(1);
    for (int walk = 0; walk < 20; ++walk) {
        EXPECT_THAT(
            map.IsReadyForPlaying(true, false).value(),
            AllOf(StartsWith(
                      "2 territories are not connected to the rest. Please ensure all territories are reachable.\n"),
                  HasSubstr("Territory 8 (8)\n"), HasSubstr("Territory 9 (9)\n")));
    }
    // Maps of this family are allowed to have separate islands.
    map.FamilyID = MapFamilyIDType(155);
    EXPECT_EQ(map.IsReadyForPlaying(true, false), std::nullopt);
}

TEST(MapValidation, WalksAVeryLongChain) {
    // A walk that called itself for each next territory would go up to 30000 calls deep here and
    // could exhaust the stack.
    EXPECT_EQ(MapBuilder::Line(30000).Build().IsReadyForPlaying(true, false), std::nullopt);
}

}  // namespace
}  // namespace quorvel::test
