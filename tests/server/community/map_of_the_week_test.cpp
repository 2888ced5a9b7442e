#include <gmock/gmock.h>

#include "server/maps/map_store.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "tests/server/community/map_files.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

class MapOfTheWeek : public ServerTest {
protected:
    /// In the third week of voting.
    ManualClock Clock{DateTime::Utc({.Year = 2026, .Month = 1, .Day = 21})};
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    MapOfTheWeek() {
        std::vector<MapInfo> maps;
        for (int family = 1; family <= 7; ++family) {
            maps.push_back({.FamilyID = MapFamilyIDType(family),
                            .MapID = MapIDType(100 + family),
                            .Name = fmt::format("Map {}", family)});
        }
        WriteMapList(Data.Path() / "files", maps);
    }
    MapOfTheWeekData Week(const Auth& who, int week) {
        return Client->Ask(Message::GetMapOfTheWeekDataAsync, who, week).Require();
    }
    bool Vote(const Account& who, MapFamilyIDType family) {
        return Client->Ask(Message::VoteOnMapOfTheWeekAsync, who.Login(), family).Require();
    }
    /// A map that a player designed and a map admin made public at that moment.
    MapFamilyIDType Published(const Account& designer, const std::string& name, DateTime when) {
        return Core().Db.Write([&](server::Transaction& db) {
            server::DesignedMaps maps(db);
            MapFamily family;
            family.Name = name;
            family.CreatedBy = designer.ID;
            family.DateMadePublic = when;
            family.ID = maps.CreateFamily(family);
            server::DesignedMap map;
            map.Details.FamilyID = family.ID;
            map.Details.StateForClient = MapState::Public;
            map.Details.FamilyForClient = family;
            maps.Create(map);
            return family.ID;
        });
    }
    static std::vector<MapFamilyIDType> NewMaps(const MapOfTheWeekData& week) {
        std::vector<MapFamilyIDType> maps;
        for (const MotwMap& map : week.Maps) {
            if (map.Type == MotwMapType::NewMap) {
                maps.push_back(map.Map);
            }
        }
        return maps;
    }
};

TEST_F(MapOfTheWeek, AMapThatPlayersDesignedStandsFromTheWeekItWentPublicAndCanWin) {
    const MapFamilyIDType old = Published(Cat, "Old Isles", DateTime::Utc({.Year = 2025, .Month = 12, .Day = 1}));
    const MapFamilyIDType isles = Published(Ann, "Dozen Isles", TimeZk::UtcNow());
    EXPECT_THAT(NewMaps(Week(Auth(), 2)), testing::IsEmpty()) << "an ended week keeps its candidates";
    const MapOfTheWeekData running = Week(Auth(), 3);
    EXPECT_THAT(NewMaps(running), ElementsAre(isles)) << "the maps of four weeks before stand no more";
    EXPECT_EQ(running.Maps.size(), 6U) << "beside five of the server's own";
    EXPECT_EQ(running.MapData.at(isles).CreatorName, "Ann");
    EXPECT_TRUE(Client->Ask(Message::VoteOnMapOfTheWeekAsync, Bob.Login(), old).Is(ErrorTypes::MapNotInPoll));

    EXPECT_TRUE(Vote(Bob, isles));
    EXPECT_TRUE(Vote(Cat, isles));
    Clock.Advance(TimeSpan::FromDays(7));
    EXPECT_EQ(Week(Auth(), 3).Data.WinningMap, isles);
    auto tab = Client->Ask(Message::GetCommunityTabAsync, Ann.Login());
    EXPECT_EQ(tab.Require().MapOfTheWeek->Data->Data.WinningMap, isles);
}

TEST_F(MapOfTheWeek, TheMostVotedCandidateOfAWeekIsTheMapOfTheNext) {
    const MapOfTheWeekData running = Week(Auth(), 3);
    ASSERT_EQ(running.Maps.size(), 5U) << "five of the seven families stand";
    EXPECT_EQ(Week(Auth(), 3).Maps.at(2).Map, running.Maps.at(2).Map) << "a week's candidates stay the same";
    const MapFamilyIDType first = running.Maps[0].Map;
    const MapFamilyIDType second = running.Maps[1].Map;
    EXPECT_EQ(running.MapData.at(first).MapName, fmt::format("Map {}", first));

    EXPECT_TRUE(Vote(Ann, second));
    EXPECT_TRUE(Vote(Ann, first));  // A second vote replaces the first.
    EXPECT_TRUE(Vote(Bob, first));
    EXPECT_TRUE(Vote(Cat, second));
    std::vector<int> families{1, 2, 3, 4, 5, 6, 7};
    std::erase_if(families, [&](int family) {
        return std::ranges::any_of(running.Maps, [&](const MotwMap& map) { return map.Map.GetValue() == family; });
    });
    EXPECT_TRUE(Client->Ask(Message::VoteOnMapOfTheWeekAsync, Ann.Login(), MapFamilyIDType(families.at(0)))
                    .Is(ErrorTypes::MapNotInPoll));
    const MapOfTheWeekData mine = Week(Ann.Login(), 3);
    EXPECT_EQ(mine.MyVote, first);
    EXPECT_FALSE(mine.VotesOpt) << "votes are told once the week is over";
    EXPECT_FALSE(mine.Data.WinningMap);
    EXPECT_TRUE(*Client->Ask(Message::GetCommunityTabAsync, Ann.Login()).Require().VotedInNextWeek);

    Clock.Advance(TimeSpan::FromDays(7));
    const MapOfTheWeekData over = Week(Auth(), 3);
    EXPECT_EQ(over.Data.WinningMap, first);
    EXPECT_EQ(over.VotesOpt->at(first), 2);
    auto tab = Client->Ask(Message::GetCommunityTabAsync, Ann.Login());
    EXPECT_EQ(tab.Require().MapOfTheWeek->WeekNumber, 3);
    EXPECT_DOUBLE_EQ(*tab.Value->MapOfTheWeek->Percentage, 2.0 / 3.0);
    EXPECT_FALSE(*tab.Value->VotedInNextWeek);

    auto weeks = Client->Ask(Message::GetAllMapsOfTheWeekAsync);
    ASSERT_EQ(weeks.Require().size(), 1U);
    EXPECT_EQ(weeks.Value->at(0).WeekNumber, 3);
    EXPECT_EQ(weeks.Value->at(0).MapOpt->FamilyID, first);
    EXPECT_TRUE(Client->Ask(Message::GetMapOfTheWeekDataAsync, Auth(), 5).Is(ErrorTypes::MotwKeyNotFound));
    EXPECT_TRUE(Client->Ask(Message::GetMapOfTheWeekDataAsync, Auth(), 0).Is(ErrorTypes::MotwKeyNotFound));
}

TEST_F(MapOfTheWeek, TheCommunityTabShowsTheMapsPublishedLastNewestFirst) {
    const MapFamilyIDType old = Published(Cat, "Old Isles", DateTime::Utc({.Year = 2025, .Month = 12, .Day = 1}));
    const MapFamilyIDType isles = Published(Ann, "Dozen Isles", TimeZk::UtcNow());
    // A map still in development is not shown.
    Core().Db.Write([&](server::Transaction& db) {
        server::DesignedMaps maps(db);
        MapFamily family{.Name = "Draft", .CreatedBy = Bob.ID};
        family.ID = maps.CreateFamily(family);
        server::DesignedMap map;
        map.Details.FamilyID = family.ID;
        map.Details.FamilyForClient = family;
        maps.Create(map);
    });
    const std::vector<MapInfo2> shown = Client->Ask(Message::GetCommunityTabAsync, Auth()).Require().NewMaps;
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].FamID, isles);
    EXPECT_EQ(shown[0].MapName, "Dozen Isles");
    EXPECT_EQ(shown[0].CreatedBy, "Ann");
    EXPECT_EQ(shown[1].FamID, old);
}

}  // namespace
}  // namespace quorvel::test
