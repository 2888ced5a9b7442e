#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/openers/account.hpp"
#include "client/screens/notifications/in_app_notifications_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Notifications : testing::Test, test::TestApp {
    test::FakeServer Server;

    Notifications() {
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
        Settle();
        Server.AnswerAll();
        Settle();
    }

    static InAppNotification Notice(int id, int hoursAgo, std::string data = "{}", bool unread = false) {
        return {.Created = TimeZk::UtcNow() - TimeSpan::FromHours(hoursAgo),
                .Data = std::move(data),
                .ID = id,
                .Subject = "Notice " + std::to_string(id),
                .Unread = unread};
    }

    InAppNotificationsScene& OpenList(GetInAppNotificationsReturn page) {
        Open::InAppNotifications(Stack());
        Server.Take(Message::GetInAppNotificationsAsync).Answer(std::move(page));
        Settle();
        return Shown<InAppNotificationsScene>();
    }

    std::vector<std::string> Subjects() const {
        std::vector<std::string> subjects;
        for (const engine::Object* row : Shown<InAppNotificationsScene>().MainContainer->Children()) {
            if (!row->IsDestroyed()) {
                subjects.push_back(row->GetAllInChildren<engine::Label>().front()->Text());
            }
        }
        return subjects;
    }

    InAppNotificationScene& View(const std::string& data, bool unread) {
        OpenList({.Notifications = {Notice(1, 1, data, unread)}, .Total = 1});
        Click("viewBtn");
        return Shown<InAppNotificationScene>();
    }
};

TEST_F(Notifications, TheListShowsTheNewestFirstPagesByThirtyAndClearsTheUnreadFlag) {
    MessageExtrasVM::Get().ExtrasReceived({.UnreadMailOpt = UnreadMailCheckResults{.HasUnreadMail = true}});
    ASSERT_TRUE(MessageExtrasVM::Get().UnreadMailFlag);
    OpenList({.Notifications = {Notice(1, 5), Notice(2, 1), Notice(3, 3)}, .Total = 65});
    EXPECT_EQ(SceneTitle(), "Notifications");
    EXPECT_THAT(Subjects(), ElementsAre(RichTextUtility::Literal("Notice 2"), RichTextUtility::Literal("Notice 3"),
                                        RichTextUtility::Literal("Notice 1")));
    EXPECT_FALSE(MessageExtrasVM::Get().UnreadMailFlag);
    EXPECT_TRUE(Ui.HasTextContaining("1 - 30 of 65"));
    Click("3");
    auto third = Server.Take(Message::GetInAppNotificationsAsync);
    EXPECT_EQ(std::get<1>(third.Arguments), 60);
    EXPECT_EQ(std::get<2>(third.Arguments), 30);
}

TEST_F(Notifications, DeletingARowWaitsForTheServerAndAMissingNoticeCountsAsDeleted) {
    OpenList({.Notifications = {Notice(1, 1), Notice(2, 2)}, .Total = 2});
    Click("delBtn");
    const auto& button = Ui.Find("delBtn").Get<engine::Button>();
    EXPECT_FALSE(button->IsInteractable()) << "a second press is impossible";
    EXPECT_EQ(button->Text(), "...");
    Server.Take(Message::DeleteInAppNotificationAsync).Fail(ErrorTypes::InAppNotificationKeyNotFound);
    Settle();
    EXPECT_THAT(Subjects(), ElementsAre(RichTextUtility::Literal("Notice 2")));
    Click("delBtn");
    EXPECT_THROW(Server.Take(Message::DeleteInAppNotificationAsync).Fail(ErrorTypes::InvalidPlayer), ServerException);
    Settle();
    EXPECT_EQ(Ui.Find("delBtn").Get<engine::Button>()->Text(), "Delete");
    EXPECT_THAT(Subjects(), ElementsAre(RichTextUtility::Literal("Notice 2")));
}

TEST_F(Notifications, AnUnreadNoticeIsAcknowledgedWhenOpenedAndItsLinkCaptionDefaults) {
    InAppNotificationScene& screen = View(R"({"Body":"Hello <b>there</b>","Url":"https://example.com/x"})", true);
    auto ack = Server.Take(Message::AcknowledgeInAppNotificationsAsync);
    EXPECT_THAT(std::get<1>(ack.Arguments), ElementsAre(1));
    ack.Answer();
    EXPECT_EQ(screen.Body->Text(), RichTextUtility::Literal("Hello <b>there</b>"));
    ASSERT_TRUE(screen.UrlBtn->Owner().IsActiveSelf());
    EXPECT_EQ(screen.UrlBtn->Text(), "View");
    Click(screen.UrlBtn);
    EXPECT_THAT(OpenedUrls, ElementsAre("https://example.com/x"));
}

TEST_F(Notifications, AReadNoticeSendsNothingAndALinkThatIsNoWebPageIsNotOffered) {
    InAppNotificationScene& screen = View(R"({"Url":"file:///etc/passwd","UrlText":"Open"})", false);
    EXPECT_THAT(Server.Pending(), IsEmpty());
    EXPECT_FALSE(screen.UrlBtn->Owner().IsActiveSelf());
    for (const char* url : {"javascript:alert(1)", "mailto:someone@example.com", "ftp://example.com/", "https://"}) {
        EXPECT_FALSE(InAppNotificationScene::IsFollowable(Stack(), url)) << url;
    }
    EXPECT_TRUE(InAppNotificationScene::IsFollowable(Stack(), "http://example.com"));
}

TEST_F(Notifications, DeletingFromTheNoticeClosesItAndItsRow) {
    View("{}", false);
    Click(Shown<InAppNotificationScene>().DeleteButton);
    Server.Take(Message::DeleteInAppNotificationAsync).Answer();
    Settle();
    EXPECT_EQ(SceneTitle(), "Notifications");
    EXPECT_THAT(Subjects(), IsEmpty());
}

}  // namespace
}  // namespace quorvel
