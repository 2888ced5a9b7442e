#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::Pid;
using testing::ElementsAre;

PublicForum Ladder() {
    return {.Description = "The ladders.", .FlagToPost = PlayerFlags::CanPostToLadderForum, .ID = 9, .Name = "Ladder"};
}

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

class ForumScreens : public testing::Test, public test::TestClient {
protected:
    ForumScreens() { SignInAs(1, "Ada"); }
};

TEST(ForumPaging, AThreadOpensOnItsLastPage) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {20, 0}, {21, 20}, {41, 40}};
    for (const auto& [posts, offset] : cases) {
        EXPECT_EQ(LastPageOffset(posts, Discussion::MaxPostsPerPage), offset) << posts;
    }
}

TEST_F(ForumScreens, AThreadOpenedWithoutItsForumStillAppliesThePostingRule) {
    DiscussionScene::Open(Stack(), DiscussionIDType(5), std::nullopt, 0);
    Server.Take(Message::GetDiscussionAsync)
        .Answer(std::optional(Thread(DiscussionType::PublicForum, 1, TimeZk::UtcNow())));
    Settle();
    Server.Take(Message::GetForumsAsync).Answer(std::optional(std::vector<PublicForum>{Ladder()}));
    Settle();
    DiscussionScene& scene = Shown<DiscussionScene>();
    EXPECT_EQ(scene.ReplyBtn->Text(), "Cannot Reply");
    Click(scene.ReplyBtn);
    EXPECT_TRUE(Ui.Has("Only players who are participating in the ladders can post on this forum"));
    EXPECT_FALSE(scene.ReplyContainer->IsActiveSelf());
}

TEST_F(ForumScreens, AReplyGoesToTheLastPageAndATooLongOneKeepsItsText) {
    PublicForum help{.ID = 11, .Name = "Help"};
    DiscussionScene::Open(Stack(), DiscussionIDType(5), help, 0);
    Server.Take(Message::GetDiscussionAsync)
        .Answer(std::optional(Thread(DiscussionType::PublicForum, 20, TimeZk::UtcNow())));
    Settle();
    DiscussionScene& scene = Shown<DiscussionScene>();
    Click(scene.ReplyBtn);
    ASSERT_TRUE(scene.ReplyContainer->IsActiveSelf());
    scene.ReplyInputField->SetText("a very long reply");
    Click(scene.SubmitReplyBtn);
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
    EXPECT_EQ(std::get<2>(call.Arguments), 20);
}

TEST_F(ForumScreens, AnOldThreadTakesNoReply) {
    PublicForum help{.ID = 11, .Name = "Help"};
    DiscussionScene::Open(Stack(), DiscussionIDType(5), help, 0);
    Server.Take(Message::GetDiscussionAsync)
        .Answer(std::optional(Thread(DiscussionType::PublicForum, 3, TimeZk::UtcNow() - TimeSpan::FromDays(31))));
    Settle();
    DiscussionScene& scene = Shown<DiscussionScene>();
    EXPECT_EQ(scene.ReplyBtn->Text(), "Too old");
    Click(scene.ReplyBtn);
    EXPECT_TRUE(Ui.Has("Sorry, this discussion is too old and cannot be posted to."));
}

TEST_F(ForumScreens, MailNeedsASubjectAndABodyAndGoesToItsOnePlayer) {
    CreateDiscussionScene::OpenSendMail(Stack(), Pid(3), "<b>Misaki</b>");
    Settle();
    CreateDiscussionScene& form = Shown<CreateDiscussionScene>();
    Click(form.SubmitBtn);
    EXPECT_TRUE(Ui.Has("You must enter a subject"));
    Click("Okay");
    form.SubjectField->SetText("  Alliance?  ");
    form.InputField->SetText(" Shall we? ");
    Click(form.SubmitBtn);
    const auto call = Server.Take(Message::CreatePrivateDiscussionAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), "Alliance?");
    EXPECT_THAT(std::get<2>(call.Arguments), ElementsAre(Pid(3)));
    EXPECT_EQ(std::get<3>(call.Arguments), "Shall we?");
    call.Answer(DiscussionIDType(8));
    Settle();
    EXPECT_TRUE(Ui.Has("Sent!"));
}

}  // namespace
}  // namespace quorvel
