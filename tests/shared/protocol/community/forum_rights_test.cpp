#include "shared/protocol/community/forum_rights.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {
namespace {

using ForumRights::NoReply;

constexpr PlayerIDType kAuthor{7};
constexpr PlayerIDType kOther{8};

ThreadStanding Thread(DiscussionType type, bool locked, double daysQuiet) {
    return {.Type = type, .IsLocked = locked, .LastPostDate = TimeZk::Now() - TimeSpan::FromDays(daysQuiet)};
}

Player Someone(PlayerIDType id, bool editsAny = false) {
    Player player;
    player.ID = id;
    player.Flags.Set(PlayerFlags::CanEditAnyPost, editsAny);
    return player;
}

TEST(ForumRights, TheAuthorOrAnEditorOfAnyPostEditsWhileTheThreadIsOpenAndYoung) {
    const ManualClock clock;
    struct Case {
        PlayerIDType Editor;
        bool EditsAny;
        bool Locked;
        double DaysQuiet;
        bool OnDevice;
        bool OnServer;
    };
    const Case cases[] = {
        {kAuthor, false, false, 1, true, true},     // the author
        {kOther, false, false, 1, false, false},    // anyone else
        {kOther, true, false, 1, true, true},       // one who may edit any post
        {kAuthor, false, true, 1, false, false},    // a locked thread, for its author
        {kOther, true, true, 1, false, false},      // and for one who may edit any post
        {kAuthor, false, false, 30, false, true},   // the server's day of grace
        {kOther, true, false, 30.5, false, true},   // for everyone
        {kAuthor, false, false, 31, false, false},  // and no more
        {kOther, true, false, -2, true, true},      // a last post dated ahead of the clock
    };
    for (const Case& c : cases) {
        const Player editor = Someone(c.Editor, c.EditsAny);
        const ThreadStanding thread = Thread(DiscussionType::PublicForum, c.Locked, c.DaysQuiet);
        EXPECT_EQ(ForumRights::MayEditPost(editor, kAuthor, "A post", thread, false), c.OnDevice)
            << c.Editor.GetValue() << " " << c.EditsAny << " " << c.Locked << " " << c.DaysQuiet;
        EXPECT_EQ(ForumRights::MayEditPost(editor, kAuthor, "A post", thread, true), c.OnServer)
            << c.Editor.GetValue() << " " << c.EditsAny << " " << c.Locked << " " << c.DaysQuiet;
    }
    // Mail and clan threads go by the same rule of age.
    EXPECT_TRUE(ForumRights::MayEditPost(Someone(kAuthor), kAuthor, "A post",
                                         Thread(DiscussionType::ClanForum, false, 2), false));
    EXPECT_FALSE(ForumRights::MayEditPost(Someone(kAuthor), kAuthor, "A post",
                                          Thread(DiscussionType::PrivateDiscussion, false, 40), true));
    // A post that the operator removed is not its author's to write again, only that of one who edits any post.
    const ThreadStanding open = Thread(DiscussionType::PublicForum, false, 1);
    EXPECT_FALSE(ForumRights::MayEditPost(Someone(kAuthor), kAuthor, ForumRights::kRemovedPostText, open, true));
    EXPECT_TRUE(ForumRights::MayEditPost(Someone(kOther, true), kAuthor, ForumRights::kRemovedPostText, open, true));
}

TEST(ForumRights, PostsAreVotedOnInOpenForumsOnlyAndNotByTheirAuthor) {
    const ManualClock clock;
    struct Case {
        DiscussionType Type;
        bool Locked;
        bool Votes;
    };
    const Case cases[] = {
        {DiscussionType::PublicForum, false, true},        {DiscussionType::ClanForum, false, true},
        {DiscussionType::PublicForum, true, false},        {DiscussionType::ClanForum, true, false},
        {DiscussionType::PrivateDiscussion, false, false}, {DiscussionType::PrivateNotes, false, false},
        {DiscussionType::DeletedItem, false, false},
    };
    const PlayerIDType voter(5);
    const PlayerIDType author(6);
    for (const Case& c : cases) {
        EXPECT_EQ(ForumRights::MayVote(voter, author, Thread(c.Type, c.Locked, 400)), c.Votes)
            << static_cast<int>(c.Type) << " " << c.Locked;
    }
    EXPECT_FALSE(ForumRights::MayVote(author, author, Thread(DiscussionType::PublicForum, false, 400)));
}

TEST(ForumRights, AReplyIsRefusedForTheLockThenTheAgeThenTheForum) {
    const ManualClock clock;
    const PublicForum everyone;
    const PublicForum ladders{.FlagToPost = PlayerFlags::CanPostToLadderForum};
    Player ladderPlayer = Someone(kAuthor);
    ladderPlayer.Flags.Enable(PlayerFlags::CanPostToLadderForum);
    struct Case {
        DiscussionType Type;
        bool Locked;
        double DaysQuiet;
        const PublicForum* Forum;
        const Player* Poster;
        std::optional<NoReply> OnDevice;
        std::optional<NoReply> OnServer;
    };
    const Player plain = Someone(kAuthor);
    const Case cases[] = {
        {DiscussionType::PublicForum, false, 1, &everyone, &plain, {}, {}},
        {DiscussionType::PublicForum, false, 1, nullptr, &plain, {}, {}},  // a forum not known: its rule is not read
        {DiscussionType::PublicForum, false, 1, &ladders, &plain, NoReply::Forum, NoReply::Forum},
        {DiscussionType::PublicForum, false, 1, &ladders, &ladderPlayer, {}, {}},
        {DiscussionType::PublicForum, false, 30, &ladders, &plain, NoReply::TooOld, NoReply::Forum},
        {DiscussionType::PublicForum, false, 31, &everyone, &plain, NoReply::TooOld, NoReply::TooOld},
        {DiscussionType::PublicForum, true, 40, &ladders, &plain, NoReply::Locked, NoReply::Locked},
        {DiscussionType::ClanForum, false, 400, nullptr, &plain, {}, {}},  // only public threads grow too old
        {DiscussionType::PrivateDiscussion, false, 400, nullptr, &plain, {}, {}},
        {DiscussionType::PrivateDiscussion, true, 1, nullptr, &plain, NoReply::Locked, NoReply::Locked},
    };
    for (const Case& c : cases) {
        const ThreadStanding thread = Thread(c.Type, c.Locked, c.DaysQuiet);
        EXPECT_EQ(ForumRights::WhyNoReply(*c.Poster, thread, c.Forum, false), c.OnDevice)
            << static_cast<int>(c.Type) << " " << c.Locked << " " << c.DaysQuiet;
        EXPECT_EQ(ForumRights::WhyNoReply(*c.Poster, thread, c.Forum, true), c.OnServer)
            << static_cast<int>(c.Type) << " " << c.Locked << " " << c.DaysQuiet;
    }
}

}  // namespace
}  // namespace quorvel
