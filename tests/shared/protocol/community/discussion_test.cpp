#include "shared/protocol/community/discussion.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

TEST(Discussion, Wire) {
    const auto at = [](int ms) { return SharedUtility::BaseDateTime + TimeSpan::FromMilliseconds(ms); };
    const DiscussionPost post{.CachedTotalWeight = 1,
                              .CreatedBy = PlayerIDType(2),
                              .CreatedDate = at(3),
                              .HtmlText = "h",
                              .ID = 4,
                              .Text = "t",
                              .Visibility = DiscussionVisibility::Promoted,
                              .VotesOpt = {{{PlayerIDType(5), DiscussionVote::Down}}}};
    const Discussion thread{.CreatedBy = PlayerIDType(6),
                            .CreatedDate = at(7),
                            .ForumIDOpt = 8,
                            .ID = DiscussionIDType(9),
                            .IsLocked = true,
                            .LastPostBy = PlayerIDType(10),
                            .LastPostDate = at(11),
                            .NumberOfPosts = 12,
                            .Posts = {post},
                            .Subject = "s",
                            .Type = DiscussionType::ClanForum,
                            .UnreadByPlayerIDsOpt = std::vector<PlayerIDType>()};
    test::ExpectWire(DiscussionForClient{.Discussion = thread},
                     "01 00 #6 ~7 01 #8 #9 00 01 #10 ~11 #12  01 #1 01 #1 #2 ~3 00 01 'h' #4 01 't' #1 01 #1 #5 #2"
                     "  00 00 01 's' #3 01 #0 #0  01 #0 00");
    test::ExpectWire(
        DiscussionInfos{
            {{.CreatedDate = at(1), .DiscussionID = DiscussionIDType(2), .ForumIDOpt = 3, .LastPostDate = at(4)}}, 50},
        "01 #1 01  01 00 #0 ~1 #0 #2 #3 00 00 01 00 ~4 #0 01 00 00 #0  #50");
}

TEST(Discussion, GoesStaleAfterThirtyDays) {
    const ManualClock clock;
    const auto canBump = [](double daysAgo) {
        const DateTime lastPost = TimeZk::Now() - TimeSpan::FromDays(daysAgo);
        return std::pair(Discussion::CanBumpThread(lastPost, false), Discussion::CanBumpThread(lastPost, true));
    };
    EXPECT_EQ(canBump(29.99), std::pair(true, true));
    EXPECT_EQ(canBump(30), std::pair(false, true));
    EXPECT_EQ(canBump(31), std::pair(false, false));
}

TEST(PublicForum, SaysWhoMayPostAndWhereItIsListed) {
    using testing::Field;
    using testing::HasSubstr;
    using testing::Optional;
    using Reason = PublicForum::CannotPostToForumReason;
    const auto because = [](const char* text) {
        return Optional(AllOf(Field(&Reason::Reason, HasSubstr(text)), Field(&Reason::LinkOpt, std::nullopt)));
    };
    Player player;
    const PublicForum ladders{.FlagToPost = PlayerFlags::CanPostToLadderForum};
    EXPECT_EQ(PublicForum().CanPostToForum(player), std::nullopt);
    EXPECT_THAT(ladders.CanPostToForum(player), because("participating in the ladders"));
    player.Flags.Enable(PlayerFlags::CanPostToLadderForum);
    EXPECT_EQ(ladders.CanPostToForum(player), std::nullopt);
    // The general forums open at the level that mail does, and say so; the ladders' forum asks for its flag whatever
    // the level.
    const PublicForum general{.FlagToPost = PlayerFlags::CanPostToForums};
    Player newcomer;
    newcomer.Level = 9;
    EXPECT_THAT(general.CanPostToForum(newcomer), because("from level 10."));
    newcomer.Level = 10;
    EXPECT_EQ(general.CanPostToForum(newcomer), std::nullopt);
    EXPECT_THAT(ladders.CanPostToForum(newcomer), because("participating in the ladders"));
    EXPECT_THAT(PublicForum{.FlagToPost = PlayerFlags::MapAdmin}.CanPostToForum(newcomer),
                because("Cannot post to this forum"));

    std::vector<int> places;
    for (int id = 0; id <= 12; ++id) {
        places.push_back(PublicForum{.ID = id}.OrderBy());
    }
    EXPECT_THAT(places, testing::ElementsAre(8, 0, 8, 8, 5, 4, 6, 2, 7, 3, 8, 1, 8));
}

}  // namespace
}  // namespace quorvel
