/*
 * Tests the clan war records, which keep much of their data as text: settings, rewards, players
 * and contributors as JSON, and an active reward as a date and a value split by a bar. The tests
 * read such text, check what is worked out from it, such as wins needed, timeslots and
 * descriptions, and expect an exception where the text cannot be used. One test instead fixes the
 * binary layout of a reply and of a game.
 */
#include <gmock/gmock.h>

#include "shared/protocol/clans/clan_war_replies.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::Pair;

// The expected bytes write this date as ~0, so records in the wire test use it wherever a date is
// required.
const DateTime kWireZero = SharedUtility::BaseDateTime;

// Adds the brackets of a JSON array, so a test writes just the elements, separated by commas.
std::vector<ClanWarReward> Rewards(const std::string& objects) {
    return ClanWarTerritoryInfo{.Rewards = "[" + objects + "]"}.RewardsList();
}

TEST(ClanWar, ReadsItsRulesFromItsSettings) {
    // The 5.0 shows that a whole number written as a decimal is still read as an integer.
    const ClanWar war{.Settings = R"({"WinsPerTerritory": [3, 5.0, 8], "MinutesBetweenTimeslots": 120, "MapID": 12})"};
    EXPECT_EQ(war.MapID(), MapIDType(12));
    EXPECT_ANY_THROW(war.Rewards());
    // The number of territories owned is the index into WinsPerTerritory, and past its end the
    // last entry goes on applying: 2 and 10 both need 8 wins.
    for (const auto& [owned, wins] : {std::pair(0, 3), {1, 5}, {2, 8}, {10, 8}}) {
        EXPECT_EQ(war.WinsNeededForNextTerritory(owned), wins);
    }

    const auto at = [](int hour, int minute, int second = 0) {
        return DateTime::Utc({2024, 9, 3, hour, minute, second});
    };
    // Slots lie 120 minutes apart, counted from the midnight passed second. The result is strictly
    // later than the given time, so 5:59:30 leads to 6:00 but 6:00 itself leads to 8:00.
    EXPECT_EQ(war.NextTimeslotToBeCreatedAt(at(5, 30), at(0, 0)), at(6, 0));
    EXPECT_EQ(war.NextTimeslotToBeCreatedAt(at(5, 59, 30), at(0, 0)), at(6, 0));
    EXPECT_EQ(war.NextTimeslotToBeCreatedAt(at(6, 0), at(0, 0)), at(8, 0));

    // Such settings can be stored, and the exception comes when a value is asked for: an empty
    // list has no last entry to repeat, and a step of 0 minutes reaches no next slot.
    const ClanWar broken{.Settings = R"({"WinsPerTerritory": [], "MinutesBetweenTimeslots": 0})"};
    EXPECT_ANY_THROW(broken.WinsNeededForNextTerritory(0));
    EXPECT_ANY_THROW(broken.NextTimeslotToBeCreatedAt(at(1, 0), at(0, 0)));
    EXPECT_EQ(ClanWar::MakeThumbnail(7, 3), (Thumbnail{"Data/ClanWar/7/thumb3.jpg", 560, 320}));
}

TEST(ClanWar, KeepsPlayersAsJson) {
    ClanWarGame game;
    // Players keep the order in which they were given, 9 before 4, both in the text and when read
    // back.
    game.SetPlayersDict({{PlayerIDType(9), ClanIDType(1)}, {PlayerIDType(4), ClanIDType(2)}});
    EXPECT_EQ(game.Players, R"({"9":1,"4":2})");
    EXPECT_THAT(game.PlayersDict(),
                ElementsAre(Pair(PlayerIDType(9), ClanIDType(1)), Pair(PlayerIDType(4), ClanIDType(2))));
    EXPECT_ANY_THROW(ClanWarTimeslot{.NoGamesMadeFor = R"({"x": 1})"}.NoGamesMadeForList());

    ClanWarTerritory territory;
    territory.SetContributorsList({PlayerIDType(9), PlayerIDType(4)});
    EXPECT_EQ(territory.Contributors, "[9,4]");
    EXPECT_THAT(territory.ContributorsList(), ElementsAre(PlayerIDType(9), PlayerIDType(4)));
}

TEST(ClanWar, Wire) {
    const ClanWar war{
        .CreatedDate = kWireZero, .ID = 7, .NextUpdateDate = kWireZero, .Settings = "s", .ThumbnailRev = 3};
    // These bytes occur twice in the reply, inside the unclaimed final rank and as War itself.
    const std::string warBytes = " 01 ~0 00 #7 ~0 01 's' 00 #3 ";
    test::ExpectWire(
        GetClanWarReturn{.MostRecentMidnight = kWireZero,
                         .UnclaimedFinalRanks = {{false, 2, "r", war}},
                         .UnclaimedTerritories =
                             {{std::nullopt, ClanIDType(1), {}, kWireZero, MapIDType(2), "m", "r", TerritoryIDType(3)}},
                         .War = war,
                         .YourClanOpt = {{ClanIDType(1), 7, GameColor{4}, std::nullopt, TerritoryIDType(5), "o"}},
                         .YourClanTerritories = 8,
                         .YourClanUnassignedWins = 9},
        "00 ~0  01 #1 01 01 00 01 #2 01 'r'" + warBytes + "01 #1 01 00 #1 01 #0 ~0 #2 01 'm' 01 'r' #3" + warBytes +
            "01 #1 #7 01 #4 00 01 #5 01 'o'  #8 #9");
    // Fields are written in declared order, and the absent sixth one takes a single 00 between #4
    // and #5.
    test::ExpectWire(ClanWarGame{GameIDType(1), 2, "p", 3, TemplateIDType(4), std::nullopt, 5, ClanIDType(6)},
                     "01 #1 #2 01 'p' #3 #4 00 #5 01 #6");
}

TEST(ClanWarReward, IsEarnedByRankOrByTerritories) {
    // A rank range takes precedence: the first reward drops its NumTerritories of 9 to 0. Type
    // names are matched letter by letter, so "RareArifact" gives type 14 while "RareArtifact"
    // throws below.
    EXPECT_THAT(Rewards(R"({"RankMin": 1, "RankMax": 3, "NumTerritories": 9, "Type": "RareArifact", "Value": 2},
                           {"NumTerritories": 9, "Type": "APBoost", "Value": 0.1})"),
                ElementsAre(ClanWarReward{false, 0, 1, 3, ClanWarRewardType(14), 2},
                            ClanWarReward{true, 9, 0, 0, ClanWarRewardType(1), 0.1}));
    for (const char* bad : {R"({"RankMin": 1, "Type": "APBoost", "Value": 1})", R"({"Type": "APBoost", "Value": 1})",
                            R"({"NumTerritories": 1, "Type": "RareArtifact", "Value": 1})", "7"}) {
        EXPECT_ANY_THROW(Rewards(bad)) << bad;
    }
}

TEST(ClanWarReward, DescribesItself) {
    const auto text = [](int type, double value) {
        return ClanWarReward{.Type = ClanWarRewardType(type), .Value = value}.RewardDescription();
    };
    EXPECT_EQ(text(1, 0.1), "AP received from levels increased by 10% for two weeks");
    EXPECT_EQ(text(11, 1), "1 poor artifact");
    EXPECT_EQ(text(22, 0), "0 free cache powers");
    EXPECT_EQ(text(18, 2), "2 of every Idle power");
    // Types 1 to 10 treat the value as a fraction, so 3 reads as 300%, and types 11 to 22 treat it
    // as a count.
    for (int type = 1; type <= 22; ++type) {
        EXPECT_THAT(text(type, 3), testing::HasSubstr(type <= 10 ? " 300% " : "3 "));
    }
    EXPECT_ANY_THROW(text(23, 1));
}

TEST(ClanWarActiveReward, IsStoredAsText) {
    const ClanWarActiveReward boost{0.25, DateTime::UnixEpoch + TimeSpan::FromDays(2)};
    // Two days are 2 * 86,400 * 1000 = 172,800,000 milliseconds since the Unix epoch.
    EXPECT_EQ(boost.Serialize(), "172800000|0.25");
    // Reading is lenient about the value but not the date: a decimal comma is accepted and an
    // unreadable value becomes 0, while an unreadable date throws. Text without a bar gives value
    // 0 and a fixed date at the start of 2020.
    EXPECT_EQ(ClanWarActiveReward::Deserialize("172800000|0,25"),
              (ClanWarActiveReward{0.25, boost.ExpirationDate.ToLocalTime()}));
    EXPECT_EQ(ClanWarActiveReward::Deserialize("172800000|?").Value, 0);
    EXPECT_EQ(ClanWarActiveReward::Deserialize("0.25"), (ClanWarActiveReward{0, DateTime::Utc({2020, 1, 1})}));
    EXPECT_ANY_THROW(ClanWarActiveReward::Deserialize("soon|1"));
}

}  // namespace
}  // namespace quorvel
