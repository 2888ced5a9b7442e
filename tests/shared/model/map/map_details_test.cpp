/*
 * Checks what a map does apart from being validated: its serialized form, the names of its files,
 * its outline colours, who controls a bonus, and which territories and how many players a
 * distribution allows. Most tests build a short chain of territories with MapBuilder::Line, add
 * overlapping or worthless bonuses, and compare exact results. The larger maps come from
 * CreateGridMap, whose own layout is checked last.
 */
#include "shared/model/map/map_details.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/map/thumber_main.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::AnyOf;
using testing::ElementsAre;
using testing::SizeIs;
using testing::ThrowsMessage;

// Scenario 0 has two territories and scenario 1 has one, so the smaller one sets the team size.
// Territory 2 is listed before 1 to show that the listed order is kept.
const ScenarioDistribution kNorthAndSouth{{{Tid(2), 0}, {Tid(1), 0}, {Tid(3), 1}}, {{0, "North"}, {1, "South"}}};

TEST(MapDetails, BinaryForm) {
    MapDetails map = MapBuilder().Territory(1).Territory(2).Bonus(9, 3, {2});
    map.Connect(Tid(1), Tid(2), TerritoryConnectionWrap::WrapVertically);
    // One mode of each kind, with a name on the first and a description on the second, covers both
    // variants and both optional texts.
    map.CreateDistributionMode(NormalDistribution{{Tid(2)}}).Name = "N";
    map.CreateDistributionMode(ScenarioDistribution{{{Tid(1), 5}}, {{5, "S"}}}).Description = "D";
    map.DefaultDistributionMode = DistributionMode::RandomCitiesDistribution;
    map.CreatedOn = SharedUtility::BaseDateTime;
    map.LastModified = map.CreatedOn + TimeSpan::FromSeconds(1);
    map.FamilyID = MapFamilyIDType(8);
    map.OverrideIsBigMapFor3d = false;
    map.StateForClient = MapState::Public;
    // The two revisions differ, so that swapping them would change the expected bytes.
    map.UVisionRevision = 11;
    map.VisionRevision = 12;
    ExpectWire(map,
               "01 #1 #9 01 #3 01 #4 00000000 #9 01 'Bonus 9' 01 #1 #2 "  // Bonuses
               "~0 #-2 01 #2 #1 01 00 01 #1 #2 00 #1 01 'N' "             // Distribution modes
               "#2 01 01 01 #1 0500 01 'S' 01 #1 #1 0500 01 'D' #2 01 '' "
               "00 #8 #1 ~1000 01 00 03 "
               "01 #2 #1 01 01 #1 #2 01 #2 02 #1 ~10 ~10 01 'Territory 1' 01 #0 "  // Territories
               "#2 01 01 #1 #1 01 #1 02 #2 ~20 ~10 01 'Territory 2' 01 #1 #9 "
               "#11 00 #12");
    // An unknown leading token must be refused by name, not read as one of the two known kinds.
    EXPECT_THAT([] { DeserializeBinaryHelper<DistributionMode>(Hex("02")); },
                ThrowsMessage<std::exception>("Unexpected token 2"));

    // Gives the four dates of the family different values, so that a mix-up between them shows.
    const auto at = [](int ms) { return SharedUtility::BaseDateTime + TimeSpan::FromMilliseconds(ms); };
    ExpectWire(MapFamily{MapFamilyIDType(8), "N", "D", {"T"}, Pid(7), at(1), at(2), at(3), at(4), true, "R", 5, 6},
               "#7 ~1 ~3 01 ~4 01 'D' #8 01 ~2 01 'N' 01 'R' #5 01 #1 01 'T' #6");
}

TEST(MapDetails, NamesItsFiles) {
    // The vision type chooses the prefix and the revision follows it. Revision 0 is valid, while a
    // negative one is an assertion failure.
    EXPECT_EQ(MapDetails::BinaryPath(MapIDType(52), 7, MapVisionType::ThreeD), "Data/Maps/52/v3_7.map");
    EXPECT_EQ(MapDetails::BinaryPath(MapIDType(52), 0, MapVisionType::UCustomSplit), "Data/Maps/52/s1_0.map");
    EXPECT_THROW(MapDetails::BinaryPath(MapIDType(52), -1, MapVisionType::Desktop), AssertFailedException);
    // The revision comes first in the file name, and a negative distribution ID keeps its sign.
    EXPECT_EQ(MapDetails::DistributionThumbnailPath(MapIDType(52), DistributionIDType(-1), 7),
              (Thumbnail{"Data/Thumbs/Maps/52/7_Dist-1.jpg", 500, 300}));
    EXPECT_EQ(MapConstants::GetRevision(MapConstants::ItalyMediumMapID), 0);
    // A map without a known revision throws instead of passing for revision 0, which is a real
    // answer for the map above.
    EXPECT_THROW(MapConstants::GetRevision(MapIDType(1)), std::runtime_error);
    EXPECT_THAT(MapConstants::QuorcCachedMaps(), SizeIs(36));
}

TEST(MapDetails, OutlinesTakeTheFirstVisibleBonusColour) {
    MapDetails map = MapBuilder::Line(2).Bonus(5, 1, {1, 2}).Bonus(2, 1, {2});
    // Alpha comes first here and last in ColorZk, so {255, 1, 2, 3} is expected as {1, 2, 3, 255}.
    // Bonus 5 keeps the builder's colour, which does not count as visible: territory 1 falls back
    // to grey, and territory 2 passes over bonus 5 to take this one.
    map.Bonuses.at(Bid(2)).Color = {255, 1, 2, 3};
    EXPECT_EQ(map.StrokeColor(Tid(1)), (ColorZk{176, 176, 176, 255}));
    EXPECT_EQ(map.StrokeColor(Tid(2)), (ColorZk{1, 2, 3, 255}));
    // The map's pictures outline each territory in the same colour.
    EXPECT_EQ(ThumberMain::StrokeColor(&map, Tid(2)), (ColorZk{1, 2, 3, 255}));
    EXPECT_THAT([] { ThumberMain::StrokeColor(nullptr, Tid(1)); },
                ThrowsMessage<AssertFailedException>(testing::HasSubstr("map is null")));
    EXPECT_THROW(ThumberMain::StrokeColor(&map, Tid(3)), std::out_of_range);
    // New IDs follow the highest in use, 5 + 1 = 6, and not the number of bonuses, which would
    // give 3.
    EXPECT_EQ(map.CreateBonus().ID, Bid(6));
}

TEST(MapDetails, ABonusIsControlledByTheOneVisibleOwnerOfAllOfIt) {
    const GameZk game = GameBuilder(MapBuilder::Line(2).Bonus(1, 1, {1, 2}));
    const BonusDetails& bonus = game.LinkedMap().Bonuses.at(Bid(1));
    // Makes a fresh standing on each call, so no variation carries over to the next.
    const auto held = [&] { return StandingBuilder(game).Own(1, {1, 2}); };
    // This level of fog still shows the owner, which is all that control depends on.
    EXPECT_EQ(bonus.ControlsBonus(held().Fog({2}, StandingFogLevel::OwnerOnly)), Pid(1));
    // In turn: two owners, owners 0 and -2, which never control a bonus, and fog that hides the
    // owner.
    for (const GameStanding standing :
         {held().Own(2, {2}), held().Own(0, {1, 2}), held().Own(-2, {1, 2}), held().Fog({1, 2})}) {
        EXPECT_EQ(bonus.ControlsBonus(standing), std::nullopt);
    }
    // A bonus without territories throws, as "owns all of it" would otherwise hold for anyone.
    EXPECT_THROW(BonusDetails().ControlsBonus(held()), std::runtime_error);
}

TEST(Distribution, BuiltInModesDrawFromBonusesThatAreWorthSomething) {
    // Bonuses 2 and 3 share territory 3, and the function below makes bonus 4 worth 0. Warlords
    // draws one territory from each paying bonus and lists the shared one once. Cities adds
    // territories 4 and 5, which lie in no paying bonus.
    const MapDetails map = MapBuilder::Line(5).Bonus(1, 0, {1, 2}).Bonus(2, 0, {3}).Bonus(3, 0, {3}).Bonus(4, 0, {4});
    const auto build = [&](DistributionIDType id) {
        return map.BuildDistribution(id, [](BonusIDType bonus) { return bonus == Bid(4) ? 0 : 1; })
            .Normal()
            ->Territories;
    };
    EXPECT_THAT(build(DistributionMode::FullDistribution), SizeIs(5));
    EXPECT_THAT(build(DistributionMode::RandomWarlordsDistribution), ElementsAre(AnyOf(Tid(1), Tid(2)), Tid(3)));
    EXPECT_THAT(build(DistributionMode::RandomCitiesDistribution), ElementsAre(AnyOf(Tid(1), Tid(2)), Tid(4), Tid(5)));
    // None of these IDs can be built here. A custom mode 1 would first have to be created on the
    // map.
    for (const int id : {-1, -2, -3, 1}) {
        EXPECT_THROW(map.BuildDistribution(DistributionIDType(id)), AssertFailedException) << id;
    }
}

TEST(Distribution, ScenariosLimitTeams) {
    MapDetails map = MapBuilder::Line(3);
    const DistributionMode mode = map.CreateDistributionMode(kNorthAndSouth);
    EXPECT_THAT(map.GetTerritoriesForScenario(mode.ID, 0), ElementsAre(Tid(2), Tid(1)));
    // One team per scenario gives 2 teams, and the single territory of scenario 1 limits them to
    // one player each. Two teams of one make 2 players, and asking for teams of two throws.
    EXPECT_EQ(mode.MaxTeams(), 2);
    EXPECT_EQ(mode.MaxTeamSize(), 1);
    EXPECT_EQ(mode.MaxPlayers(1), 2);
    EXPECT_THROW(mode.MaxPlayers(2), std::runtime_error);
    EXPECT_EQ(CreateGridMap({.Territories = 500}).BuildDistribution(DistributionMode::FullDistribution).MaxPlayers(1),
              410);

    EXPECT_TRUE(map.IsPureSkillDistribution(DistributionMode::RandomWarlordsDistribution));
    EXPECT_FALSE(map.IsPureSkillDistribution(DistributionMode::CustomScenario));
    EXPECT_FALSE(map.IsPureSkillDistribution(mode.ID));
    // The answer also depends on the map's family: the same mode now counts as pure skill.
    map.FamilyID = MapFamilyIDType(3083);
    EXPECT_TRUE(map.IsPureSkillDistribution(mode.ID));
}

TEST(GridMap, IsPlayableAtAnySize) {
    for (const int territories : {2, 7, 36, 4000}) {
        const MapDetails map = CreateGridMap({.Territories = territories});
        EXPECT_THAT(map.Territories, SizeIs(territories));
        EXPECT_EQ(map.IsReadyForPlaying(false, true), std::nullopt);
    }
    const MapDetails map = CreateGridMap();
    // Rows are 6 wide, so territory 7 starts the second row and touches only 1, 8 and 13. Bonus
    // blocks are 3 by 2, which puts 4 to 6 and 10 to 12 in the second one.
    EXPECT_THAT(Keys(map.Territories.at(Tid(7)).ConnectedTo).size(), 3u);
    EXPECT_THAT(map.Bonuses.at(Bid(2)).Territories, ElementsAre(Tid(4), Tid(5), Tid(6), Tid(10), Tid(11), Tid(12)));
}

}  // namespace
}  // namespace quorvel::test
