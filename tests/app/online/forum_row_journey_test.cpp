/*
 * Plays one client's view of the forum while other players, or the operator, change the same
 * server from outside. Those players sign up and post through wire connections, and the client
 * signs in through its own screens, opens the Community tab and then mostly waits. Each outside
 * change is followed by a wait on what the page displays, since updates arrive some time after the
 * request has been answered. The tests are run once per screen size, and the size must be set
 * before the client starts.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/community/forums/discussion_post_view.hpp"
#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/main_menu/community_tab.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/scene/object.hpp"
#include "server/game_server.hpp"
#include "shared/protocol/community/discussion_info.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/game_server/wire_player.hpp"

namespace quorvel {
namespace {

constexpr const char* kForumRowPassword = "Forum-Row-Password-5120";
/// The forum where every player may post.
constexpr int kForumRowHelpForum = 11;

struct ForumRowJourney : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    // The size is chosen in the constructor, ahead of the test body and so ahead of Start().
    ForumRowJourney() { Screen = GetParam(); }

    // The account gets the shared password, so a test can later sign the same player in through
    // the client's screens. The server must already be listening, which it is before Start().
    test::WirePlayer SignUpOnTheWire(const std::string& name, const std::string& email) {
        return test::SignUpOnTheWire(Server->Port(), name, email, kForumRowPassword);
    }

    /// The subjects that the tab's forum row shows.
    std::vector<std::string> Threads(const CommunityTab& tab) {
        std::vector<std::string> subjects;
        // Children are read in their order in the container, so the result also tells the order of
        // the threads. Objects with another name are skipped.
        for (const engine::Object* row : tab.ForumItemsContainer->Children()) {
            if (row->Name() == "DiscussionRow") {
                // The first label of a row holds the subject; the second, read further down, holds
                // the last post.
                subjects.push_back(row->GetAllInChildren<engine::Label>().at(0)->PlainText());
            }
        }
        return subjects;
    }
    // Waits until the row holds exactly these subjects in this order, so a missing, extra or
    // misplaced thread keeps it waiting until the time is up.
    void AwaitThreads(const CommunityTab& tab, const std::vector<std::string>& subjects, const char* why) {
        Game().Ui.WaitUntil(
            [&] {
                Game().Settle();
                return Threads(tab) == subjects;
            },
            TimeSpan::FromSeconds(20));
        // Compared once more after the wait, so that a mismatch prints both lists along with the
        // reason.
        EXPECT_EQ(Threads(tab), subjects) << why;
    }
};

// One player posts while another has the Community tab open: the new thread, and the thread that a third player's
// reply lifts to the top, come into the forum row without a click, which names who wrote last and how long ago.
TEST_P(ForumRowJourney, AnOpenCommunityTabShowsAnotherPlayersNewThreadsAndRepliesWithoutAClick) {
    test::WirePlayer ada = SignUpOnTheWire("Ada Asks", "ada@forum-row.example");
    test::WirePlayer cat = SignUpOnTheWire("Cat Replies", "cat@forum-row.example");
    // Bob's wire connection is not kept: he only needs an account here, and acts through the
    // client from then on.
    SignUpOnTheWire("Bob Browses", "bob@forum-row.example");

    Start();
    SignInWithEmail("bob@forum-row.example", kForumRowPassword);
    Click("Community");
    Await();
    CommunityTab& tab = Game().Shown<CommunityTab>();
    // Checked before anyone posts, so the label's later absence shows that the new thread replaced
    // it.
    EXPECT_TRUE(Game().Ui.Has("NoThreadsLabel"));

    const DiscussionIDType first = ada.Posts
                                       ->Ask(Message::CreateForumThreadAsync, ada.Login, kForumRowHelpForum,
                                             std::string("How do cards work?"), std::string("Asking for a friend"))
                                       .Require();
    AwaitThreads(tab, {"How do cards work?"}, "a new thread");
    EXPECT_FALSE(Game().Ui.Has("NoThreadsLabel"));
    ada.Posts
        ->Ask(Message::CreateForumThreadAsync, ada.Login, kForumRowHelpForum, std::string("Best opening on Isles?"),
              std::string("Go north"))
        .Require();
    AwaitThreads(tab, {"Best opening on Isles?", "How do cards work?"}, "a second thread, newest first");
    // The reply goes to the older thread, so the order must turn round: from "Best opening on
    // Isles?" first to "How do cards work?" first. A reply to the newer one would leave the list
    // as it was and prove nothing.
    ASSERT_FALSE(cat.Posts->Ask(Message::CreatePostAsync, cat.Login, first, std::string("Found it")).Error);
    AwaitThreads(tab, {"How do cards work?", "Best opening on Isles?"}, "a reply lifts its thread");
    // The row names who wrote last, and says how long ago as the tab stays open, with nobody posting meanwhile.
    const auto lastPost = [&] {
        // The row is found by its subject rather than its position, so the check doesn't depend on
        // the order.
        for (const engine::Object* row : tab.ForumItemsContainer->Children()) {
            const auto labels = row->GetAllInChildren<engine::Label>();
            if (row->Name() == "DiscussionRow" && labels.at(0)->PlainText() == "How do cards work?") {
                return labels.at(1)->PlainText();
            }
        }
        // An empty text, when the row is absent, fails the comparisons below instead of throwing.
        return std::string();
    };
    // The number of seconds is left open because it depends on how long the waits above took; "
    // second" matches both "1 second" and "5 seconds".
    EXPECT_THAT(lastPost(),
                testing::AllOf(testing::StartsWith("Last post by Cat Replies "), testing::HasSubstr(" second")));
    // Two steps of 60,000 milliseconds make the two minutes expected below, with pending work
    // finished after each.
    for (int minute = 0; minute < 2; ++minute) {
        Game().Advance(60 * 1000);
        Await();
    }
    // One more interval, turned from seconds into milliseconds, gives the row time to renew its
    // text after the two minutes have passed.
    Game().Advance(CommunityTab::kForumAgeSeconds * 1000);
    Game().Settle();
    EXPECT_EQ(lastPost(), "Last post by Cat Replies 2 minutes ago");
    Look("community-forum-row-live");
}

// A thread opened from the row follows what others do to it: its author's edit and another player's vote show on the
// open page without a click.
TEST_P(ForumRowJourney, AThreadOpenedFromTheRowShowsAnEditAndAVoteWithoutAClick) {
    test::WirePlayer ada = SignUpOnTheWire("Ada Asks", "ada@forum-row.example");
    test::WirePlayer cat = SignUpOnTheWire("Cat Votes", "cat@forum-row.example");
    SignUpOnTheWire("Bob Browses", "bob@forum-row.example");
    Start();
    SignInWithEmail("bob@forum-row.example", kForumRowPassword);
    // Posted once the device's clock runs, which the server in this process shares.
    const DiscussionIDType thread = ada.Posts
                                        ->Ask(Message::CreateForumThreadAsync, ada.Login, kForumRowHelpForum,
                                              std::string("How do cards work?"), std::string("Asking for a friend"))
                                        .Require();
    Click("Community");
    Await();
    // The row must be there before it can be clicked by its subject.
    AwaitThreads(Game().Shown<CommunityTab>(), {"How do cards work?"}, "the thread");
    Click("How do cards work?");
    Await();
    ASSERT_EQ(Game().SceneName(), "Discussion");
    DiscussionScene& page = Game().Shown<DiscussionScene>();
    // Finds the view anew at each call, so no reference is held across an update that may rebuild
    // the posts.
    const auto firstPost = [&]() -> DiscussionPostView& {
        return *page.PostsContainer->GetAllInChildren<DiscussionPostView>().at(0);
    };
    EXPECT_TRUE(Game().Ui.HasTextContaining("Asking for a friend"));

    // Posts are numbered from 1 within their thread, so 1 is the opening post.
    ASSERT_FALSE(ada.Posts->Ask(Message::EditPostAsync, ada.Login, thread, 1, std::string("Asking for my clan")).Error);
    Game().Ui.WaitUntil(
        [&] {
            Game().Settle();
            return Game().Ui.HasTextContaining("Asking for my clan");
        },
        TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Asking for my clan")) << "the author's edit";
    // Cat votes on the same post after the edit has shown, so the two updates are seen one at a
    // time.
    ASSERT_FALSE(cat.Posts->Ask(Message::ForumVoteAsync, cat.Login, thread, 1, DiscussionVote::Up).Error);
    Game().Ui.WaitUntil(
        [&] {
            Game().Settle();
            return firstPost().VotesLabel->PlainText() == "1 up, 0 down";
        },
        TimeSpan::FromSeconds(20));
    EXPECT_EQ(firstPost().VotesLabel->PlainText(), "1 up, 0 down") << "another player's vote";
    Look("discussion-edited-and-voted-live");
}

// The operator removes a post with the server's program while its author is editing it: her save says what became of
// it, and the post shows as the operator left it, with nothing to edit.
TEST_P(ForumRowJourney, AnEditOfAPostThatTheOperatorRemovedMeanwhileSaysSo) {
    // Ada has two sessions here: the wire one creates the thread, and the client's edits it.
    test::WirePlayer ada = SignUpOnTheWire("Ada Asks", "ada@forum-row.example");
    const DiscussionIDType thread = ada.Posts
                                        ->Ask(Message::CreateForumThreadAsync, ada.Login, kForumRowHelpForum,
                                              std::string("Trades"), std::string("Something rude"))
                                        .Require();
    Start();
    SignInWithEmail("ada@forum-row.example", kForumRowPassword);
    Click("Community");
    Await();
    AwaitThreads(Game().Shown<CommunityTab>(), {"Trades"}, "her thread");
    Click("Trades");
    Await();
    DiscussionPostView& hers =
        *Game().Shown<DiscussionScene>().PostsContainer->GetAllInChildren<DiscussionPostView>().at(0);
    Click(hers.EditBtn);
    // The edit is opened and filled in before the removal, so the client still holds a draft of a
    // post that is gone by the time she saves.
    Game().Fill(hers.EditInputField, "Something kinder");

    // The command takes the thread's ID and the post's number as text, and works on the data
    // directory of the server under test.
    const test::ServerCommandResult removed =
        test::RunServerCommand(ServerData.Path(), {"--remove-post", fmt::format("{}", thread.GetValue()), "1"});
    // Without a successful removal the save below would be an ordinary edit, so the test stops
    // here.
    ASSERT_EQ(removed.Status, 0) << removed.Output;
    Click(hers.SubmitEditBtn);
    // Optional also fails when no alert is open.
    EXPECT_THAT(Game().AlertText(),
                testing::Optional(testing::HasSubstr("removed this post while you were editing it")));
    Look("forum-post-removed-while-edited");
    Click("Okay");
    Await();
    // Looked up again once the alert is closed, as the page may have replaced the view that was
    // being edited.
    DiscussionPostView& shown =
        *Game().Shown<DiscussionScene>().PostsContainer->GetAllInChildren<DiscussionPostView>().at(0);
    EXPECT_TRUE(Game().Ui.HasTextContaining("This post was removed by the server's operator."));
    EXPECT_FALSE(Game().Ui.HasTextContaining("Something kinder"));
    EXPECT_FALSE(shown.EditContainer->IsActiveSelf());
    // Asks about the whole hierarchy, so a button hidden through one of its parents counts as
    // hidden too.
    EXPECT_FALSE(shown.EditBtn->Owner().IsActiveInHierarchy()) << "nothing left to edit";
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ForumRowJourney, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             // Wider than tall is named Desktop, anything else Phone; the two
                             // names must differ, as the test framework needs unique ones.
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
