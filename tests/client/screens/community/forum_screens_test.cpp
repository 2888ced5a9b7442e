#include <algorithm>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/openers/account.hpp"
#include "client/screens/community/forums/discussion_post_view.hpp"
#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/web_picture.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/graphics/bitmap.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/forum_message_types.hpp"
#include "shared/protocol/community/forum_rights.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/driver/driver.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::Pid;
using testing::ElementsAre;

// A forum that demands a posting flag which the fixture never gives its player, so replies to it
// are refused. Its ID matches the ForumIDOpt set by Thread, which lets a scene opened without a
// forum find this one in the list of forums.
PublicForum Ladder() {
    return {.Description = "The ladders.", .FlagToPost = PlayerFlags::CanPostToLadderForum, .ID = 9, .Name = "Ladder"};
}

// Builds a thread whose first post is by player 2. The posts argument sets NumberOfPosts alone and
// adds nothing to Posts, so a thread can claim 20 posts while its page carries one; a test that
// needs more on the page pushes them itself. The lastPost argument is what makes a thread count as
// old.
DiscussionForClient Thread(DiscussionType type, int posts, DateTime lastPost) {
    DiscussionForClient data;
    data.Discussion.ID = DiscussionIDType(5);
    data.Discussion.Type = type;
    data.Discussion.ForumIDOpt = 9;
    data.Discussion.NumberOfPosts = posts;
    data.Discussion.LastPostDate = lastPost;
    data.Discussion.Posts.push_back({.CreatedBy = Pid(2), .ID = 1, .Text = "hello"});
    return data;
}

// Inherits the test client so that a test body can use Server, Ui and Stack directly. Signing in
// happens in the constructor, before a test opens its first scene.
class ForumScreens : public testing::Test, public test::TestClient {
protected:
    ForumScreens() { SignInAs(1, "Ada"); }
};

TEST(ForumPaging, AThreadOpensOnItsLastPage) {
    // Each pair is a number of posts and the offset of the first post on the last page. With pages
    // of 20, 20 posts still fit on the first page and give 0, the 21st starts a page at 20 and the
    // 41st one at 40. An empty thread gives 0, not a negative offset.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {20, 0}, {21, 20}, {41, 40}};
    for (const auto& [posts, offset] : cases) {
        EXPECT_EQ(LastPageOffset(posts, Discussion::MaxPostsPerPage), offset) << posts;
    }
}

TEST_F(ForumScreens, AThreadAppliesItsForumsPostingRuleOpenedWithOrWithoutTheForum) {
    // The first pass hands the forum to the scene and the second withholds it; the same refusal
    // must come out of both.
    for (const std::optional<PublicForum>& given : {std::optional(Ladder()), std::optional<PublicForum>()}) {
        DiscussionScene::Open(Stack(), DiscussionIDType(5), given, 0);
        Server.Take(Message::GetDiscussionAsync)
            .Answer(std::optional(Thread(DiscussionType::PublicForum, 1, TimeZk::UtcNow())));
        Settle();
        // Without a forum in hand, the scene knows it by ID alone and asks for the list of forums
        // once the thread has arrived. That is why this request is taken after the first Settle,
        // not along with the thread.
        if (!given) {
            Server.Take(Message::GetForumsAsync).Answer(std::optional(std::vector<PublicForum>{Ladder()}));
            Settle();
        }
        DiscussionScene& scene = Shown<DiscussionScene>();
        EXPECT_EQ(scene.ReplyBtn->Text(), "Cannot Reply") << given.has_value();
        // The refused button still takes clicks: it answers with the reason and leaves the reply
        // form closed.
        Click(scene.ReplyBtn);
        EXPECT_TRUE(Ui.Has("Only players who are participating in the ladders can post on this forum"));
        EXPECT_FALSE(scene.ReplyContainer->IsActiveSelf());
        Click("Okay");
        Press(engine::KeyCode::Escape);
        Settle();
    }
}

TEST_F(ForumScreens, AReplyGoesToTheLastPageAndATooLongOneKeepsItsText) {
    // This forum names no FlagToPost, so a player without special flags may reply.
    PublicForum help{.ID = 11, .Name = "Help"};
    DiscussionScene::Open(Stack(), DiscussionIDType(5), help, 0);
    // Twenty posts fill the first page exactly, so one more reply has to land on a new page.
    Server.Take(Message::GetDiscussionAsync)
        .Answer(std::optional(Thread(DiscussionType::PublicForum, 20, TimeZk::UtcNow())));
    Settle();
    DiscussionScene& scene = Shown<DiscussionScene>();
    Click(scene.ReplyBtn);
    ASSERT_TRUE(scene.ReplyContainer->IsActiveSelf());
    scene.ReplyInputField->SetText("a very long reply");
    Click(scene.SubmitReplyBtn);
    // The failure must leave the form open with its text, because the second submit below sends it
    // without typing it again.
    Server.Take(Message::CreatePostAsync).Fail(ErrorTypes::StringTooLong);
    Settle();
    EXPECT_TRUE(Ui.Has("Sorry, the text is too long.  Please shorten it and try again"));
    EXPECT_EQ(scene.ReplyInputField->Text(), "a very long reply");

    Click("Okay");
    Click(scene.SubmitReplyBtn);
    Server.Take(Message::CreatePostAsync).Answer();
    Settle();
    // The 21st post is on the second page.
    const auto call = Server.Take(Message::GetDiscussionAsync);
    // Argument 2 is the offset of the page asked for. The scene was opened at 0, so 20 shows that
    // it moved on to the page that holds the new post.
    EXPECT_EQ(std::get<2>(call.Arguments), 20);
}

TEST_F(ForumScreens, TheReplyFormAndANewReplyAreScrolledIntoSight) {
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        DiscussionForClient page = Thread(DiscussionType::PublicForum, 20, TimeZk::UtcNow());
        // Twenty posts of four lines make the page taller than the screen at both sizes, so there
        // is something to scroll.
        page.Discussion.Posts.assign(20, {.CreatedBy = Pid(2), .ID = 1, .Text = "a post\nof\nfour\nlines"});
        DiscussionScene::Open(Stack(), DiscussionIDType(5), PublicForum{.ID = 11, .Name = "Help"}, 0);
        Server.Take(Message::GetDiscussionAsync).Answer(std::optional(page));
        Settle();
        DiscussionScene& scene = Shown<DiscussionScene>();
        auto* scroll = scene.ReplyContainer->GetInParents<engine::ScrollView>();
        ASSERT_NE(scroll, nullptr);
        // With no range to scroll, the position checks below would prove nothing. The vertical
        // position is 1 at the top and 0 at the bottom.
        ASSERT_GT(scroll->Range().y, 0);
        EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 1) << "a thread opens at its top";

        Click(scene.ReplyBtn);
        Settle();
        EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 0);
        EXPECT_TRUE(scene.ReplyInputField->HasFocus());
        scene.ReplyInputField->SetText("me too");
        Click(scene.SubmitReplyBtn);
        Server.Take(Message::CreatePostAsync).Answer();
        Settle();
        // Opening the form has already scrolled to the bottom. Going back to the top before the
        // reread is answered means that a position of 0 afterwards can come only from the scene
        // handling that answer.
        scroll->ScrollToTop();
        Server.Take(Message::GetDiscussionAsync).Answer(std::optional(page));
        Settle();
        EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 0) << "the new post is in sight";
        // Leaves the thread, so that the next size starts from a newly opened one.
        Press(engine::KeyCode::Escape);
        Settle();
    }
}

TEST_F(ForumScreens, AnOldThreadTakesNoReply) {
    PublicForum help{.ID = 11, .Name = "Help"};
    DiscussionScene::Open(Stack(), DiscussionIDType(5), help, 0);
    // Age is judged by LastPostDate, here 31 days back. The forum itself would allow a reply, so
    // the refusal can come only from the age.
    Server.Take(Message::GetDiscussionAsync)
        .Answer(std::optional(Thread(DiscussionType::PublicForum, 3, TimeZk::UtcNow() - TimeSpan::FromDays(31))));
    Settle();
    DiscussionScene& scene = Shown<DiscussionScene>();
    EXPECT_EQ(scene.ReplyBtn->Text(), "Too old");
    Click(scene.ReplyBtn);
    EXPECT_TRUE(Ui.Has("Sorry, this discussion is too old and cannot be posted to."));
}

// Opens a thread in a forum without a posting flag and answers its request. Passing the forum
// spares the caller a second request for the list of forums. The ID is read in the statement
// before data is moved from. The reference returned belongs to the scene on the stack, so a caller
// that pops the scene reads what it needs first.
DiscussionScene& OpenThread(test::TestClient& client, DiscussionForClient data) {
    DiscussionScene::Open(client.Stack(), data.Discussion.ID, PublicForum{.ID = 9, .Name = "Help"}, 0);
    client.Server.Take(Message::GetDiscussionAsync).Answer(std::optional(std::move(data)));
    client.Settle();
    return client.Shown<DiscussionScene>();
}

// Gives the post views found under the container, which the tests index in the order of the
// thread's posts. A post hidden by votes has no such view until it is opened, so the list must be
// fetched again after that.
std::vector<DiscussionPostView*> Posts(const DiscussionScene& scene) {
    return scene.PostsContainer->GetAllInChildren<DiscussionPostView>();
}

TEST_F(ForumScreens, APlayerEditsTheirOwnPostInPlaceAndATooLongEditKeepsItsText) {
    DiscussionForClient data = Thread(DiscussionType::PublicForum, 2, TimeZk::UtcNow());
    data.Discussion.Posts.push_back({.CreatedBy = Pid(1), .ID = 2, .Text = "[b]first[/b] try"});
    DiscussionScene& scene = OpenThread(*this, data);
    const std::vector<DiscussionPostView*> posts = Posts(scene);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_FALSE(posts[0]->EditBtn->Owner().IsActiveSelf()) << "another's post";
    DiscussionPostView& mine = *posts[1];
    ASSERT_TRUE(mine.EditBtn->Owner().IsActiveSelf());

    Click(mine.EditBtn);
    EXPECT_TRUE(mine.EditContainer->IsActiveSelf());
    EXPECT_FALSE(mine.NonEditContainer->IsActiveSelf());
    // The field holds the source with its bracket tags, not the formatted text, so saving it
    // unchanged would not lose the formatting.
    EXPECT_EQ(mine.EditInputField->Text(), "[b]first[/b] try");
    mine.EditInputField->SetText("second <b>try</b> [/noparse]");
    Click(mine.SubmitEditBtn);
    // The call is kept in a variable so that its arguments can be checked before it is failed: 1
    // is the thread, 2 the number of the post within it and 3 the text, sent exactly as typed.
    auto call = Server.Take(Message::EditPostAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), DiscussionIDType(5));
    EXPECT_EQ(std::get<2>(call.Arguments), 2);
    EXPECT_EQ(std::get<3>(call.Arguments), "second <b>try</b> [/noparse]");
    call.Fail(ErrorTypes::StringTooLong);
    Settle();
    EXPECT_TRUE(Ui.Has("Sorry, the text is too long.  Please shorten it and try again"));
    Click("Okay");
    // The same view is still in edit mode after the failure, so the second submit needs no new
    // click on the edit button.
    EXPECT_TRUE(mine.EditContainer->IsActiveSelf());
    EXPECT_EQ(mine.EditInputField->Text(), "second <b>try</b> [/noparse]");

    Click(mine.SubmitEditBtn);
    Server.Take(Message::EditPostAsync).Answer();
    Settle();
    EXPECT_FALSE(mine.EditContainer->IsActiveSelf());
    // What the player typed shows as typed: no tag of theirs becomes markup.
    EXPECT_TRUE(Ui.HasTextContaining("second <b>try</b> [/noparse]"));
}

// The operator removes the post while its author edits it: the save says so, and the post shows as it stands.
TEST_F(ForumScreens, AnEditOfAPostThatTheOperatorRemovedMeanwhileSaysSoAtEitherSize) {
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        // Adds the screen's width to the message of a failed check, which tells the two passes
        // apart.
        SCOPED_TRACE(screen.Size.x);
        Ui.Resize(screen);
        DiscussionForClient data = Thread(DiscussionType::PublicForum, 2, TimeZk::UtcNow());
        data.Discussion.Posts.push_back({.CreatedBy = Pid(1), .ID = 2, .Text = "Something rude"});
        DiscussionScene& scene = OpenThread(*this, data);
        DiscussionPostView& mine = *Posts(scene).at(1);
        Click(mine.EditBtn);
        mine.EditInputField->SetText("Something kinder");
        Click(mine.SubmitEditBtn);
        // The error type alone says no more than that permission was denied; the text sent with it
        // is what identifies a removed post.
        Server.Take(Message::EditPostAsync)
            .Fail(ErrorTypes::PermissionDenied, std::string(ForumRights::kPostRemovedRefusal));
        Settle();
        EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("removed this post while you were editing it")));
        test::SaveAtBothSizes(*this, "forum-post-removed-while-edited");
        Click("Okay");
        // No further read of the thread is answered here, so the view must close its form, drop
        // its edit button and show the removal notice on the strength of the refusal alone.
        EXPECT_FALSE(mine.EditContainer->IsActiveSelf());
        EXPECT_FALSE(mine.EditBtn->Owner().IsActiveSelf()) << "nothing left to edit";
        EXPECT_TRUE(Ui.HasTextContaining("This post was removed by the server's operator."));
        EXPECT_FALSE(Ui.HasTextContaining("Something kinder"));
        Stack().Pop();
        Settle();
    }
}

TEST_F(ForumScreens, NoEditOnALockedOrOldThreadButAnEditorOfAnyPostMay) {
    // Opens a thread for one combination and reports whether its post can be edited. The post is
    // by player 2, so the author's own right to edit never comes into play and just the flag can
    // grant it.
    const auto editable = [&](bool locked, TimeSpan age, bool editsAny) {
        DiscussionForClient data = Thread(DiscussionType::PublicForum, 1, TimeZk::UtcNow() - age);
        data.Discussion.IsLocked = locked;
        Player& us = SignInAs(1, "Ada");
        // The flag is set before the thread opens, so that the post's view is built with it.
        if (editsAny) {
            us.Flags.Enable(PlayerFlags::CanEditAnyPost);
        }
        DiscussionScene& scene = OpenThread(*this, data);
        // Read before Pop, since the button goes with the scene.
        const bool shown = Posts(scene).at(0)->EditBtn->Owner().IsActiveSelf();
        Stack().Pop();
        Settle();
        return shown;
    };
    // An age of {} is zero, a thread posted to just now. The first two cases differ by the flag
    // alone; the last two show that a lock or an age of 31 days outweighs the flag.
    EXPECT_FALSE(editable(false, {}, false));
    EXPECT_TRUE(editable(false, {}, true));
    EXPECT_FALSE(editable(true, {}, true));
    EXPECT_FALSE(editable(false, TimeSpan::FromDays(31), true));
}

// The operator's removal of a post is final: its author is offered no edit that would put new words in its place, and
// nobody a report of a post that is gone, on the desktop and on the phone alike.
TEST_F(ForumScreens, APostThatTheOperatorRemovedOffersItsAuthorNoEditAtEitherSize) {
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        SCOPED_TRACE(screen.Size.x);
        Ui.Resize(screen);
        DiscussionForClient data = Thread(DiscussionType::PublicForum, 2, TimeZk::UtcNow());
        // Turns the first post into one by the signed-in player that bears the removal text.
        // Nothing else in the data marks it as removed, so the view has to recognise it by that
        // text.
        data.Discussion.Posts.at(0) = {
            .CreatedBy = Pid(1), .ID = 1, .Text = std::string(ForumRights::kRemovedPostText)};
        data.Discussion.Posts.push_back({.CreatedBy = Pid(1), .ID = 2, .Text = "still mine"});
        DiscussionScene& scene = OpenThread(*this, data);
        const auto posts = Posts(scene);
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_FALSE(posts.at(0)->EditBtn->Owner().IsActiveInHierarchy()) << "the removal would be undone";
        EXPECT_FALSE(posts.at(0)->ReportBtn->Owner().IsActiveInHierarchy());
        // The control case: same author and same thread, so what takes the button from the first
        // post is its removal and not the state of the thread.
        EXPECT_TRUE(posts.at(1)->EditBtn->Owner().IsActiveInHierarchy()) << "her other post stays hers to edit";
        EXPECT_TRUE(Ui.HasTextContaining(std::string(ForumRights::kRemovedPostText)));
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        Stack().Pop();
        Settle();
    }
}

TEST_F(ForumScreens, APostHiddenByVotesIsOneLineUntilViewed) {
    DiscussionForClient data = Thread(DiscussionType::PublicForum, 2, TimeZk::UtcNow());
    // The tags in the name must appear literally in the line below, not turn it italic.
    data.PlayerMetadata[Pid(2)] = PlayerInfo2{.Name = "<i>Bob</i>"};
    // The post arrives marked Hidden and carries no votes, so the scene goes by the mark and does
    // not work it out from a tally.
    data.Discussion.Posts.push_back(
        {.CreatedBy = Pid(2), .ID = 2, .Text = "rude words", .Visibility = DiscussionVisibility::Hidden});
    DiscussionScene& scene = OpenThread(*this, data);
    EXPECT_EQ(Posts(scene).size(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining("-- post by <i>Bob</i> hidden due to downvotes --"));
    EXPECT_FALSE(Ui.HasTextContaining("rude words"));
    // The words came with the thread, so viewing them needs no reply from the server.
    Click("View");
    Settle();
    ASSERT_EQ(Posts(scene).size(), 2u);
    EXPECT_TRUE(Ui.HasTextContaining("rude words"));
    EXPECT_FALSE(Ui.HasTextContaining("hidden due to downvotes"));
}

TEST_F(ForumScreens, EveryPostShowsItsVotesAndOnlyOthersPostsTakeOurs) {
    DiscussionForClient data = Thread(DiscussionType::PublicForum, 2, TimeZk::UtcNow());
    // Two votes up and one down, none of them by the signed-in player, so her vote below counts as
    // a new one.
    data.Discussion.Posts[0].VotesOpt = Dictionary<PlayerIDType, DiscussionVote>{
        {Pid(3), DiscussionVote::Up}, {Pid(4), DiscussionVote::Up}, {Pid(5), DiscussionVote::Down}};
    data.Discussion.Posts.push_back({.CreatedBy = Pid(1), .ID = 2, .Text = "mine"});
    DiscussionScene& scene = OpenThread(*this, data);
    const std::vector<DiscussionPostView*> posts = Posts(scene);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]->VotesLabel->PlainText(), "2 up, 1 down");
    EXPECT_TRUE(posts[0]->VoteUpBtn->Owner().IsActiveSelf());
    // A post without votes has an empty label, not "0 up, 0 down".
    EXPECT_EQ(posts[1]->VotesLabel->PlainText(), "");
    EXPECT_FALSE(posts[1]->VoteUpBtn->Owner().IsActiveSelf());

    // The vote turns 2 up, 1 down into 2 up, 2 down once the server accepts it, with no new read
    // of the thread answered.
    Click(posts[0]->VoteDownBtn);
    Server.Take(Message::ForumVoteAsync).Answer();
    Settle();
    EXPECT_EQ(posts[0]->VotesLabel->PlainText(), "2 up, 2 down");
}

// The server's word of a reply, an edit or a vote reads an open thread again without a wait: once for a burst, and no
// sooner than a few seconds after the last such read.
TEST_F(ForumScreens, AnOpenThreadReadsItsNewsAgainOnceForABurst) {
    DiscussionForClient data = Thread(DiscussionType::PublicForum, 1, TimeZk::UtcNow());
    DiscussionScene& scene = OpenThread(*this, data);
    // Counts the thread reads that are waiting for an answer. It must be 1 before answerVotes,
    // which takes one of them.
    const auto asked = [&] { return std::ranges::count(Server.Pending(), MessageTypes::GetDiscussion); };
    // RefreshOpen returns true when the given thread is the open one, even if the read itself is
    // put off until later.
    const auto tell = [&](int count) {
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(DiscussionScene::RefreshOpen(data.Discussion.ID));
        }
        Settle();
    };
    // Answers the read with the original thread plus the given number of up votes, from players 10
    // onwards so that no two share a key. The label then shows which answer has been applied.
    const auto answerVotes = [&](int up) {
        DiscussionForClient read = data;
        auto& votes = read.Discussion.Posts[0].VotesOpt.emplace();
        for (int i = 0; i < up; ++i) {
            votes[Pid(10 + i)] = DiscussionVote::Up;
        }
        Server.Take(Message::GetDiscussionAsync).Answer(std::optional(std::move(read)));
        Settle();
    };
    EXPECT_FALSE(DiscussionScene::RefreshOpen(DiscussionIDType(99))) << "another thread";

    tell(1);
    ASSERT_EQ(asked(), 1) << "the first news is read at once";
    EXPECT_FALSE(Ui.Has("Getting discussion...")) << "behind the player's back";
    answerVotes(1);
    EXPECT_EQ(Posts(scene).at(0)->VotesLabel->PlainText(), "1 up, 0 down");

    // Three pieces of news arrive within the pause that follows the last read, so they must be
    // held back and merged.
    tell(3);
    // Stops 500 ms short of the pause, where nothing may have been asked yet. The 600 ms that
    // follow end 100 ms past it, where the one merged read is due.
    Ui.Advance(TimeSpan::FromMilliseconds(DiscussionScene::kNewsRereadMilliseconds - 500));
    EXPECT_EQ(asked(), 0) << "no sooner than the pause after the last read";
    Ui.Advance(TimeSpan::FromMilliseconds(600));
    ASSERT_EQ(asked(), 1) << "three votes, one read";
    answerVotes(4);
    EXPECT_EQ(Posts(scene).at(0)->VotesLabel->PlainText(), "4 up, 0 down");
    // Two whole pauses with no news bring no read: the burst leaves nothing owed, and the thread
    // is not polled on this timer.
    Ui.Advance(TimeSpan::FromMilliseconds(DiscussionScene::kNewsRereadMilliseconds * 2));
    EXPECT_EQ(asked(), 0);
}

struct ForumScreensAtEachSize : ForumScreens, testing::WithParamInterface<engine::ScreenInfo> {};

// Another player's post carries a flag that reports it, with its thread and number, to the server's operator; one's
// own post and one that the operator removed carry none. The flag is reached by a click at either size.
TEST_P(ForumScreensAtEachSize, OthersPostsAreReportedWithTheirThreadAndNumber) {
    Ui.Resize(GetParam());
    DiscussionForClient data = Thread(DiscussionType::PublicForum, 3, TimeZk::UtcNow());
    data.Discussion.Subject = "Strategy";
    data.PlayerMetadata[Pid(2)] = {.Name = "Brannoc"};
    data.Discussion.Posts.push_back({.CreatedBy = Pid(1), .ID = 2, .Text = "mine"});
    // The thread now holds another's post, one's own and a removed one, in that order, so the
    // checks below cover the three cases by index.
    data.Discussion.Posts.push_back({.CreatedBy = Pid(2), .ID = 3, .Text = std::string(ForumRights::kRemovedPostText)});
    std::optional<std::tuple<PlayerIDType, std::string, Open::ReportedPlace>> reported;
    // Replaces the opener of the report screen with one that records its arguments, so the test
    // sees what would be reported without that screen. It must be in place before the click.
    Open::ReportPlayer.Fill([&](StackRef, PlayerIDType player, std::string name, Open::ReportedPlace place) {
        reported.emplace(player, std::move(name), std::move(place));
    });
    DiscussionScene& scene = OpenThread(*this, data);
    const std::vector<DiscussionPostView*> posts = Posts(scene);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_FALSE(posts[1]->ReportBtn->Owner().IsActiveSelf()) << "one's own";
    EXPECT_FALSE(posts[2]->ReportBtn->Owner().IsActiveSelf()) << "removed already";
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click(posts[0]->ReportBtn);
    ASSERT_TRUE(reported.has_value());
    const auto& [player, name, place] = *reported;
    EXPECT_EQ(player, Pid(2));
    EXPECT_EQ(name, "Brannoc");
    EXPECT_EQ(place.Thread, DiscussionIDType(5));
    EXPECT_EQ(place.Post, 1);
    // The description is the thread's subject. Game stays empty because the report comes from a
    // forum and not from a game.
    EXPECT_EQ(place.Description, "Strategy");
    EXPECT_FALSE(place.Game.has_value());
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ForumScreensAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) {
                             // The index follows the order of testing::Values above, so the two
                             // must be changed together or the names would be swapped.
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

TEST_F(ForumScreens, APostsPicturesAreShownOrRefusedWithTheReason) {
    const Bytes png = engine::Bitmap({30, 20}, {10, 200, 10, 255}).EncodePng();
    // One picture for each outcome. The cut file keeps its PNG header but lacks its last 20 bytes,
    // so it is recognised and then found incomplete; the page is no picture at all; the wide one
    // is small in bytes but 5000 pixels across, so its dimensions are what rule it out.
    Dictionary<std::string, Bytes> files = {
        {"http://pics.example.org/good.png", png},
        {"http://pics.example.org/cut.png", Bytes(png.begin(), png.end() - 20)},
        {"http://pics.example.org/page.png", Bytes{'<', 'h', 't', 'm', 'l', '>'}},
        {"http://pics.example.org/wide.png", engine::Bitmap({5000, 10}, {0, 0, 0, 255}).EncodePng()},
    };
    std::vector<std::size_t> limits;
    WebPicture::Fetcher() = [&](const std::string& url, std::size_t maxBytes, auto done, auto refused) {
        limits.push_back(maxBytes);
        if (const auto found = files.find(url); found != files.end()) {
            done(found->second);
        } else {
            refused("The picture is not on the public internet, so it is not fetched.");
        }
    };
    DiscussionForClient data = Thread(DiscussionType::PublicForum, 1, TimeZk::UtcNow());
    data.Discussion.Posts[0].Text =
        "[img]http://pics.example.org/good.png[/img] [img]http://pics.example.org/cut.png[/img] "
        "[img]http://pics.example.org/page.png[/img] [img]http://192.168.1.1/admin.png[/img] "
        "[img]http://pics.example.org/wide.png[/img]";
    OpenThread(*this, data);
    Settle();
    // Of the five pictures just the intact one becomes an image; the other four leave their
    // reasons as text.
    EXPECT_EQ(Ui.Find("BBCodeImage").GetAllInChildren<engine::Image>().size(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining("The picture is damaged or incomplete"));
    EXPECT_TRUE(Ui.HasTextContaining("The picture is not a PNG, JPEG or GIF"));
    EXPECT_TRUE(Ui.HasTextContaining("The picture is not on the public internet"));
    EXPECT_TRUE(Ui.HasTextContaining("The picture is too large to show"));
    EXPECT_FALSE(Ui.Has("BBCodeLine")) << "the spaces between the pictures take no line";
    // 4u << 20 is 4,194,304 bytes, or 4 MiB, the limit handed to the fetcher with each address.
    EXPECT_THAT(limits, testing::Each(4u << 20));
}

// A player who asked for inappropriate words to be starred out has them starred in every post, its links still
// leading where they did.
TEST_F(ForumScreens, APostsWordsAreStarredForAPlayerWhoAskedAndItsLinksStillLead) {
    ConfigurationVM::CensorInappropriateWords.Set(true);
    DiscussionForClient data = Thread(DiscussionType::PublicForum, 1, TimeZk::UtcNow());
    // The word stands inside bold tags, so it must be found in spite of the markup around it. Its
    // four letters become four stars.
    data.Discussion.Posts[0].Text = "What a [b]jerk[/b] move, see https://example.org/rules";
    OpenThread(*this, data);
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("What a **** move, see https://example.org/rules"));
    EXPECT_FALSE(Ui.HasTextContaining("jerk"));
    // The stars change the text of the line, so the link is checked separately: there must still
    // be one, with its full address.
    const auto& links = Ui.Find("BBCodeLine").Require<ExternalRichTextLink>().Links;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].AbsoluteUrl, std::optional<std::string>("https://example.org/rules"));

    ConfigurationVM::CensorInappropriateWords.Set(false);
    // Opened anew after the setting is switched off, so the check is on a thread built without
    // starring.
    OpenThread(*this, data);
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("What a jerk move")) << "unless asked, nothing is starred";
}

TEST_F(ForumScreens, MailNeedsASubjectAndABodyAndGoesToItsOnePlayer) {
    CreateDiscussionScene::InitSendMail(Stack(), Pid(3), "<b>Misaki</b>");
    Settle();
    CreateDiscussionScene& form = Shown<CreateDiscussionScene>();
    Click(form.SubmitBtn);
    EXPECT_TRUE(Ui.Has("You must enter a subject"));
    Click("Okay");
    // The spaces around the subject and the body are there to be trimmed: "  Alliance?  " must be
    // sent as "Alliance?".
    form.SubjectField->SetText("  Alliance?  ");
    form.InputField->SetText(" Shall we? ");
    Click(form.SubmitBtn);
    // Argument 1 is the subject, 2 the list of recipients and 3 the body.
    const auto call = Server.Take(Message::CreatePrivateDiscussionAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), "Alliance?");
    EXPECT_THAT(std::get<2>(call.Arguments), ElementsAre(Pid(3)));
    EXPECT_EQ(std::get<3>(call.Arguments), "Shall we?");
    call.Answer(DiscussionIDType(8));
    Settle();
    EXPECT_TRUE(Ui.Has("Sent!"));
}

TEST_F(ForumScreens, MailIsDeletedAfterAskingAndItsListCatchesUpOnReturnAndOnRefresh) {
    const DiscussionInfo truce{
        .CreatedBy = "Bob", .DiscussionID = DiscussionIDType(5), .NumPosts = 1, .Subject = "Truce", .Unread = true};
    // Puts the next check five minutes ahead so that its reset is visible: opening the list sets
    // it back to the default DateTime.
    MessageExtrasVM::Up().NextMailCheck = TimeZk::UtcNow() + TimeSpan::FromMinutes(5);
    PrivateMailScene::Open(Stack());
    // The list's reply tells whether mail is still unread.
    EXPECT_EQ(MessageExtrasVM::Up().NextMailCheck, DateTime());
    Server.Take(Message::GetPrivateMessagesAsync)
        .Answer(std::optional(DiscussionInfos{.Discussions = {truce}, .TotalDiscussions = 1}));
    Settle();
    PrivateMailScene& list = Shown<PrivateMailScene>();
    Click("View");
    DiscussionForClient mail = Thread(DiscussionType::PrivateDiscussion, 1, TimeZk::UtcNow());
    Server.Take(Message::GetDiscussionAsync).Answer(std::optional(mail));
    Settle();
    DiscussionScene& scene = Shown<DiscussionScene>();
    // The delete button depends on the thread's type, here PrivateDiscussion.
    ASSERT_TRUE(scene.DeleteMailBtn->Owner().IsActiveSelf());

    Click(scene.DeleteMailBtn);
    // Cancelling must send nothing, which the empty list of pending requests proves.
    Click("Cancel");
    EXPECT_TRUE(Server.Pending().empty());
    Click(scene.DeleteMailBtn);
    EXPECT_TRUE(Ui.HasTextContaining("The others who took part keep their copies"));
    Click("Delete");
    const auto deleted = Server.Take(Message::DeletePrivateDiscussionAsync);
    EXPECT_EQ(std::get<1>(deleted.Arguments), DiscussionIDType(5));
    deleted.Answer();
    Settle();
    // Compares addresses: deleting returns to the same list scene that was open before, not to a
    // new one. That scene must then ask for its mail again, or it would still show the deleted
    // entry.
    ASSERT_EQ(&Shown<PrivateMailScene>(), &list);
    Server.Take(Message::GetPrivateMessagesAsync).Answer(std::optional(DiscussionInfos{}));
    Settle();
    EXPECT_TRUE(Ui.Has("No mail yet"));

    // Refreshing works on an empty list too, and sends a request of its own.
    Click(list.RefreshBtn);
    EXPECT_EQ(std::get<1>(Server.Take(Message::GetPrivateMessagesAsync).Arguments), 0);
}

TEST_F(ForumScreens, AThreadThatIsNotMailOffersNoDelete) {
    // The counterpart to the mail test above: the same thread but of type PublicForum, so the
    // delete button stays off.
    DiscussionScene& scene = OpenThread(*this, Thread(DiscussionType::PublicForum, 1, TimeZk::UtcNow()));
    EXPECT_FALSE(scene.DeleteMailBtn->Owner().IsActiveSelf());
}

}  // namespace
}  // namespace quorvel
