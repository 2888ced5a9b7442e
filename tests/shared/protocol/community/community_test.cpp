/*
 * Tests the rules and texts behind the community pages: ladders, clans, forum threads, events, the
 * map browser, map reviews, chat rooms and quickmatch. Most tests build a record in place, call
 * one function and compare the result with a literal. The map browser tests share a fixture of
 * three maps whose fields differ just enough to tell the filters and sort orders apart. Where time
 * matters, the tests set dates relative to the current time that they read at the start, so that
 * the exact limits can be tested.
 */
#include <gmock/gmock.h>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/protocol/community/community_tab.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/maps/map_browser_helper.hpp"
#include "shared/protocol/maps/map_family_extended.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using SharedUtility::Select;
using testing::ElementsAre;

TEST(Ladder, KnowsTheRealTimeLadderWithoutListingIt) {
    EXPECT_THAT(Select(Ladder::All(), &Ladder::Name), ElementsAre("1 v 1", "2 v 2", "Seasonal", "3 v 3"));
    // A lookup by id reaches further than the list: 3 is found although All leaves it out, and the
    // unknown 7 throws.
    EXPECT_EQ(Ladder::FromID(LadderIDType(3)).Name, "Real-Time");
    EXPECT_ANY_THROW(Ladder::FromID(LadderIDType(7)));
    EXPECT_EQ(Ladder::LinkToLadder("R/", LadderIDType(4)), "R/Ladder?Ladder=ThreeVersusThree");
}

TEST(Ladder, DescribesAResult) {
    // The plain text uses the current rank and rating, and the flag appends the best ones. Ranks
    // are written as ordinals, 5 as 5th and 2 as 2nd.
    const LadderStat pair{.LadderID = LadderIDType(1),
                          .Team = {.BestRank = 2, .BestRating = 1620, .CurrentRank = 5, .CurrentRating = 1500},
                          .TeammateNames = {"Ann"}};
    const std::string result = "2 v 2 ladder with Ann: \nRanked 5th with a rating of 1500.";
    EXPECT_EQ(pair.DescriptorText(false), result);
    EXPECT_EQ(pair.DescriptorText(true), result + " Best rating ever: 1620, best rank ever: 2nd");
    // The season number 3 is written as the Roman numeral III. With no results the text says
    // "Unranked", and the best values are left out even though the flag asks for them.
    EXPECT_EQ((LadderStat{LadderIDType(2), 3}.DescriptorText(true)),
              "Seasonal ladder season III: \nUnranked with a rating of 0.");
}

TEST(Clan, AddressesAndOrder) {
    EXPECT_EQ((Clan{.IconIncre = 3, .ID = ClanIDType(57)}.IconUrl("R/")), "R/Data/Clans/57/Icon/3.png");
    EXPECT_EQ((ClanData{.ClanID = ClanIDType(57), .ImageIncre = 2}.ImageUrl("R/")), "R/Data/Clans/57/Image/2.jpg");
    // A default clan throws here instead of giving an address that leads nowhere.
    EXPECT_ANY_THROW(Clan().IconUrl("R/"));
    EXPECT_EQ(Tags::MapFamilyTag(MapFamilyIDType(7)), "MapFamily_7");

    std::vector<Clan> clans{{.ClanWarOrderBy = 2, .TotalPointsInThousands = 9},
                            {.ClanWarOrderBy = 1, .TotalPointsInThousands = 2},
                            {.ClanWarOrderBy = 1, .TotalPointsInThousands = 5}};
    // The lower ClanWarOrderBy comes first, and within the same value the higher points do. The
    // clan with 9 points is therefore last, because its order value is 2.
    Clan::Sort(clans);
    EXPECT_THAT(Select(clans, &Clan::TotalPointsInThousands), ElementsAre(5, 2, 9));
}

// The clan's page offers "Join clan" by the same rule that the server joins by.
TEST(Clan, TakesAPlayerWithoutAnInvitationWhileOpenAndNotFull) {
    const ManualClock clock;
    constexpr int kFull = Constants::MaxPlayersInClan;
    const DateTime now = TimeZk::Now();
    struct Case {
        std::optional<DateTime> OpenUntil;
        int Members;
        bool Joins;
    };
    // The rows sit on both sides of each limit. One place below full still admits a player, and
    // full or overfull does not. The end date must lie strictly after now, so a clan open until
    // this very moment is already closed, as is one without a date.
    const Case cases[] = {
        {now + TimeSpan::FromDays(2), 1, true},
        {now + TimeSpan::FromDays(2), kFull - 1, true},
        {now + TimeSpan::FromDays(2), kFull, false},
        {now + TimeSpan::FromDays(2), kFull + 3, false},
        {std::nullopt, 1, false},
        {now - TimeSpan::FromSeconds(1), 1, false},  // no longer open
        {now, 1, false},
    };
    for (const Case& c : cases) {
        const Clan clan{.OpenUntil = c.OpenUntil};
        EXPECT_EQ(clan.IsOpenBeside(c.Members, now), c.Joins) << c.OpenUntil.has_value() << " " << c.Members;
        // Room depends on the member count alone, so this holds for the closed clans in the table
        // as well.
        EXPECT_EQ(Clan::HasRoomBeside(c.Members), c.Members < kFull) << c.Members;
    }
}

TEST(CommunityTab, ADiscussionsForumHasNoPresenceFlag) {
    const char* bytes = "01 'Ann' #7 ~0 #1 #500 #3 00 01 01 'Bo' ~0 #12 01 'Hello' 01 #1";
    // Reading the bytes and writing the result back checks both directions with one text. The
    // optional forum id stands there as a bare #3, with no 01 in front of it to say that it is
    // present.
    const auto thread = DeserializeBinaryHelper<DiscussionInfo>(test::Hex(bytes));
    test::ExpectWire(thread, bytes);
    EXPECT_EQ(std::tie(thread.ForumIDOpt, thread.NumPosts), std::tuple(3, 12));
}

TEST(CommunityTab, ExplainsWhoCanJoinAnEvent) {
    Player player{.Level = 19};
    CommunityTabEvent event{.ClosedForReasonOpt = "Full", .MustBeInAClan = true, .MustBeLevel = 20};
    // The answer has three states: allowed, refused, and an empty value when the requirements are
    // not known.
    const auto expect = [&](std::optional<bool> allowed, const char* explanation) {
        EXPECT_EQ(event.CanJoin(player).Allowed, allowed);
        EXPECT_EQ(event.CanJoin(player).Explanation, explanation);
    };
    // This comes before all other checks, since the event already has a reason for being closed
    // and that reason is not reported yet.
    expect(std::nullopt, "Unknown requirements: Contact event authors");
    event.HasJoinRequirements = true;
    expect(false, "Full");
    event.ClosedForReasonOpt.reset();
    // The player lacks both the level and the clan here, and the level is reported first. Each
    // step below removes just the obstacle last named, so the next one in the order comes to
    // light.
    expect(false, "You must reach level 20 to join");
    // Reaching the required level exactly is enough.
    player.Level = 20;
    expect(false, "You must be in a clan to join");
    player.ClanID = ClanIDType(1);
    expect(true, "You can join!");
}

// Members are initialised in declared order: the clock is in place before MonthAgo reads the time,
// and Maps is then built from MonthAgo.
class MapBrowserTest : public testing::Test {
protected:
    ManualClock Clock;
    DateTime MonthAgo = TimeZk::Now() - TimeSpan::FromDays(30);
    // Small differences carry the tests. The tags "Earth" and "earth" differ in case alone, map
    // "a" was made public one second earlier than "c", and "B" has no rating of the player's own.
    std::vector<MapInfo> Maps{
        {.AverageRating = 2,
         .DateMadePublic = MonthAgo,
         .MyRating = 3,
         .Name = "c",
         .NumberOfTerritories = 9,
         .Tags = {"Earth"}},
        {.AverageRating = 5,
         .DateMadePublic = DateTime::MaxValue,
         .Name = "B",
         .State = MapState::Testing,
         .Tags = {"earth"}},
        {.AverageRating = 4,
         .DateMadePublic = MonthAgo - TimeSpan::FromSeconds(1),
         .IsFavorited = true,
         .MyRating = 3,
         .Name = "a",
         .NumberOfTerritories = 5},
    };
};

TEST_F(MapBrowserTest, Filters) {
    // Expected names are in the order of the list: c, B, a. A map made public exactly 30 days ago
    // is still new, and one second more is too old; the testing map, dated at the maximum value,
    // is not new either. Tags need the leading # and match by case, so "#Earth" finds only "c" and
    // "Earth" finds nothing.
    const std::pair<const char*, const char*> cases[] = {{"__all", "cBa"},  {"__fav", "a"},  {"__new", "c"},
                                                         {"__norate", "B"}, {"__test", "B"}, {"#Earth", "c"},
                                                         {"Earth", ""}};
    for (const auto& [filter, expected] : cases) {
        std::string names;
        for (const MapInfo& map : Maps) {
            names += MapBrowserHelper::MatchesFilter(filter, map) ? map.Name : "";
        }
        EXPECT_EQ(names, expected) << filter;
    }
    // Built-in filters have a readable name, while a tag filter is shown as it is.
    EXPECT_EQ(MapBrowserHelper::ClientMapFilterFriendlyString("__fav"), "Favorited Maps");
    EXPECT_EQ(MapBrowserHelper::ClientMapFilterFriendlyString("#Earth"), "#Earth");
}

TEST_F(MapBrowserTest, Sorts) {
    using enum ClientMapSort;
    // Names are compared without regard to case; a plain character comparison would put "B" first.
    // The other orders run from high to low, so "B" with its maximum date leads by date. By own
    // rating "a" and "c" tie at 3, and "a" comes first although "c" is earlier in the list.
    const std::pair<ClientMapSort, const char*> cases[] = {{AlphabeticalOrder, "aBc"},
                                                           {NumTerritories, "caB"},
                                                           {AverageRating, "Bac"},
                                                           {MyRating, "acB"},
                                                           {DateMadePublic, "Bca"}};
    for (const auto& [sort, expected] : cases) {
        // Each order starts from a fresh copy, so the result of one sort cannot influence the
        // next.
        std::vector<MapInfo> sorted = Maps;
        MapBrowserHelper::Sort(sort, sorted);
        EXPECT_EQ(sorted[0].Name + sorted[1].Name + sorted[2].Name, expected);
    }
    EXPECT_ANY_THROW(MapBrowserHelper::Sort(ClientMapSort(3), Maps));
}

TEST(Maps, UnlockByLevelAndShowHelpfulReviewsFirst) {
    // Without a player only level 1 is granted, and 2 is refused. With one, a level equal to the
    // player's own is enough: 4 passes and 5 does not.
    const Player player{.LevelForMapUnlocks = 4};
    EXPECT_TRUE(HasMapPermission(1, nullptr) && HasMapPermission(4, &player));
    EXPECT_FALSE(HasMapPermission(2, nullptr) || HasMapPermission(5, &player));

    // The unhelpful votes count against a review: 9 - 8 = 1 is less than 2 - 0 = 2, so the second
    // review moves to the front.
    MapFamilyExtended page{.Reviews = {{.NumHelpful = 9, .NumUnhelpful = 8}, {.NumHelpful = 2}}};
    page.SortReviews();
    EXPECT_EQ(page.Reviews.front().NumHelpful, 2);
}

// The map's page offers the buttons of a review by the rules that the server refuses by.
TEST(MapReviewInfo, TheCreatorAnswersAndEveryoneButTheWriterJudges) {
    const PlayerIDType creator(3);
    const PlayerIDType writer(21);
    const PlayerIDType reader(7);
    struct Case {
        PlayerIDType Player;
        bool Responds;
        bool Judges;
    };
    for (const Case& c : {Case{creator, true, true}, {writer, false, false}, {reader, false, true}}) {
        EXPECT_EQ(MapReviewInfo::MayRespond(c.Player, creator), c.Responds) << c.Player.GetValue();
        EXPECT_EQ(MapReviewInfo::MayJudge(c.Player, writer), c.Judges) << c.Player.GetValue();
    }
    // In the table the creator may judge, because somebody else wrote the review. The rule looks
    // at the writer alone, so being the creator does not help here.
    EXPECT_FALSE(MapReviewInfo::MayJudge(creator, creator)) << "the creator's own review";
}

// The global room's screen and the server name its moderators by the same rule.
TEST(ChatRoomMessage, TheGamesChatModeratorsModerateEveryRoom) {
    // The flag on the player is all that is needed, in the global room and in an ordinary one such
    // as 7.
    Player moderator;
    moderator.Flags.Enable(PlayerFlags::GlobalChatModerator);
    for (const int room : {ChatRoomMessage::GlobalChatRoomID, 7}) {
        EXPECT_TRUE(ChatRoomMessage::MayModerate(moderator, room)) << room;
        EXPECT_FALSE(ChatRoomMessage::MayModerate(Player(), room)) << room;
    }
}

TEST(Quickmatch, UnlockCurves) {
    // Ranks count from 1 and the first one is free, so 0 is not a rank and throws. The first vote,
    // in contrast, already costs 40 wins.
    EXPECT_THAT(Select(std::array{1, 2, 3, 10, 40}, Quickmatch::NumWinsToUnlockRank), ElementsAre(0, 2, 5, 38, 876));
    EXPECT_THAT(Select(std::array{1, 2, 10}, Quickmatch::NumWinsToUnlockVote), ElementsAre(40, 87, 950));
    EXPECT_ANY_THROW(Quickmatch::NumWinsToUnlockRank(0));
}

TEST(Quickmatch, SettingsLiveInJson) {
    // The texts mix several forms on purpose: template values as booleans and as numbers, a key
    // "x" that is not a template id, a rating without "d" and one that is empty.
    QuickmatchPlayerSettings settings{.Ratings = R"({"Country CH":{"r":1.5,"m":2},"Odd":{}})",
                                      .Templates = R"({"x":1,"5":true,"6":false,"7":4})"};
    // For a template stored as 4 the answer depends on the second argument, and it is the opposite
    // of that argument.
    EXPECT_TRUE(Quickmatch::IsEnabled(settings.TemplatesDict().at(TemplateIDType(7)), false));
    EXPECT_FALSE(Quickmatch::IsEnabled(settings.TemplatesDict().at(TemplateIDType(7)), true));
    // Reading and writing back brings the texts into one form. true becomes 1 and false becomes 2,
    // the missing "d" is written as 0, and the entries "x" and "Odd" are gone.
    settings.SetTemplatesDict(settings.TemplatesDict());
    settings.SetRatingsDict(settings.RatingsDict());
    EXPECT_EQ(settings.Templates, R"({"5":1,"6":2,"7":4})");
    EXPECT_EQ(settings.Ratings, R"({"Country CH":{"r":1.5,"d":0,"m":2}})");
    // The same entry that reading skips without complaint is refused when it is to be written.
    EXPECT_ANY_THROW(settings.SetRatingsDict({{"Odd", {}}}));

    using QuickmatchRatingCategory::ReadableString;
    // A template category is named through the lookup if one is passed, and otherwise stays as it
    // is.
    EXPECT_EQ(ReadableString("Template 5", [](TemplateIDType id) { return "T" + id.ToString(); }), "T5");
    EXPECT_EQ(ReadableString("Template 5"), "Template 5");
    EXPECT_EQ(ReadableString("FFA"), "Free-for-all");
}

}  // namespace
}  // namespace quorvel
