#include <mutex>
#include <regex>

#include <gmock/gmock.h>

#include "server/mail/mailer.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/mail_relay_stand_in.hpp"

namespace quorvel::test {
namespace {

using server::LogSeverity;
using server::Mailer;
using server::MailMessage;
using server::MailRelayOptions;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Tls = MailRelayStandIn::Tls;

constexpr const char* kRelayPassword = "relay-secret-7731";

MailRelayOptions RelayOf(const MailRelayStandIn& relay) {
    return {.Url = relay.Url(),
            .User = "quorvel",
            .Password = kRelayPassword,
            .From = "game@example.org",
            .AuthoritiesFile = relay.Authorities(),
            .Site = "https://play.example.org/",
            .Attempts = 3,
            .FirstRetry = std::chrono::milliseconds(50)};
}

/// The lines that a mailer logs.
struct Lines {
    std::mutex Mutex;
    std::vector<std::string> All;
    std::function<void(LogSeverity, const std::string&)> Sink() {
        return [this](LogSeverity, const std::string& line) {
            const std::lock_guard lock(Mutex);
            All.push_back(line);
        };
    }
    std::string Joined() {
        const std::lock_guard lock(Mutex);
        std::string joined;
        for (const std::string& line : All) {
            joined += line + "\n";
        }
        return joined;
    }
};

void WaitUntilSent(const Mailer& mailer) {
    for (int i = 0; i < 400 && mailer.Waiting() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

// Mail goes out over TLS, from the start or after STARTTLS, signed in to the relay; a relay that will not turn to
// TLS gets nothing, not even the password. The password is in no line of the log.
TEST(MailRelay, MailGoesOutOnlyOverTls) {
    for (const Tls tls : {Tls::Implicit, Tls::StartTls, Tls::None}) {
        SCOPED_TRACE(static_cast<int>(tls));
        MailRelayStandIn relay(tls, "quorvel", kRelayPassword);
        Lines log;
        {
            Mailer mailer(RelayOf(relay), log.Sink());
            ASSERT_TRUE(mailer.Send({.To = "ann@example.org",
                                     .Subject = "Zoë's game\r\nBcc: eve@example.org",
                                     .Body = "First line\n.\nLast line, and a long one: " + std::string(200, 'x')}));
            WaitUntilSent(mailer);
        }
        const auto received = relay.Messages();
        EXPECT_THAT(log.Joined(), Not(HasSubstr(kRelayPassword)));
        if (tls == Tls::None) {
            EXPECT_THAT(received, IsEmpty());
            EXPECT_THAT(log.Joined(), HasSubstr("dropped after 3 tries"));
            continue;
        }
        ASSERT_EQ(received.size(), 1u);
        EXPECT_TRUE(received[0].OverTls);
        EXPECT_EQ(received[0].SignedInAs, "quorvel");
        EXPECT_EQ(received[0].From, "<game@example.org>");
        EXPECT_THAT(received[0].To, testing::ElementsAre("<ann@example.org>"));
        // A subject cannot add a header.
        EXPECT_EQ(received[0].Subject, "Zoë's game  Bcc: eve@example.org");
        EXPECT_THAT(received[0].Data, Not(HasSubstr("\r\nBcc:")));
        EXPECT_EQ(received[0].Body, "First line\n.\nLast line, and a long one: " + std::string(200, 'x'));
    }
}

// A relay that refuses for now is tried again; what waits is bounded, and an address that would end the header
// line, or names nobody, is not written to.
TEST(MailRelay, ARefusalIsTriedAgainAndWhatWaitsIsBounded) {
    MailRelayStandIn relay(Tls::Implicit, "quorvel", kRelayPassword);
    relay.RefuseNext(2);
    Lines log;
    {
        Mailer mailer(RelayOf(relay), log.Sink());
        ASSERT_TRUE(mailer.Send({.To = "ann@example.org", .Subject = "Hello", .Body = "Hi"}));
        EXPECT_EQ(relay.WaitFor(1).size(), 1u);
        EXPECT_THAT(log.Joined(), HasSubstr("tried again"));
        for (const std::string address : {"", "ann", "ann@example.org\r\nRCPT TO:<eve@example.org>", "a b@example.org",
                                          "<ann@example.org>", "ann@example.org,eve@example.org", "@example.org"}) {
            EXPECT_FALSE(mailer.Send({.To = address, .Subject = "x", .Body = "x"})) << address;
        }
    }
    MailRelayOptions unreachable = RelayOf(relay);
    unreachable.Url = "smtps://127.0.0.1:1";
    unreachable.FirstRetry = std::chrono::hours(1);
    unreachable.MostWaiting = 2;
    Mailer mailer(unreachable, log.Sink());
    EXPECT_TRUE(mailer.Send({.To = "ann@example.org", .Subject = "1", .Body = "x"}));
    EXPECT_TRUE(mailer.Send({.To = "bob@example.org", .Subject = "2", .Body = "x"}));
    EXPECT_FALSE(mailer.Send({.To = "cat@example.org", .Subject = "3", .Body = "x"}));
    EXPECT_THAT(log.Joined(), HasSubstr("wait for the relay already"));

    Mailer none({}, log.Sink());
    EXPECT_FALSE(none.Sends());
    EXPECT_FALSE(none.Send({.To = "ann@example.org", .Subject = "x", .Body = "x"}));
}

class MailFromTheServer : public ServerTest {
protected:
    MailRelayStandIn Relay{Tls::StartTls, "quorvel", kRelayPassword};
    const Account Ann = MakeAccount("ann@example.org", "Ann", "old password");

    MailFromTheServer() {
        Settings.Mail = RelayOf(Relay);
        Restart();
    }

    std::string Body(const std::string& target) {
        const auto answer = Client->Get(target);
        EXPECT_EQ(answer.Status, 200) << target;
        return {answer.Body.begin(), answer.Body.end()};
    }
};

// A forgotten password: the link mailed to the account's address asks, then gives a new password once, and every
// device is signed out.
TEST_F(MailFromTheServer, AForgottenPasswordIsResetByTheLinkMailed) {
    const Auth before = OtherDevice(Ann);
    ASSERT_FALSE(Client->Ask(Message::RequestPasswordResetEmailAsync, std::string(" Ann@Example.org ")).Error);
    const auto mailed = Relay.WaitFor(1);
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_THAT(mailed[0].To, testing::ElementsAre("<ann@example.org>"));
    EXPECT_EQ(mailed[0].Subject, "Reset your Quorvel password");
    std::smatch found;
    ASSERT_TRUE(
        std::regex_search(mailed[0].Body, found, std::regex("https://play.example.org/(ResetPassword\\?Link=\\S+)")))
        << mailed[0].Body;
    const std::string page = "/" + found[1].str();

    // Opening the link changes nothing until its owner confirms.
    EXPECT_THAT(Body(page), HasSubstr("Reset my password"));
    EXPECT_TRUE(Works(before));
    const std::string done = Body(page + "&Confirm=1");
    std::smatch password;
    ASSERT_TRUE(std::regex_search(done, password, std::regex("<p>([0-9a-f]{24})</p>"))) << done;
    EXPECT_FALSE(Works(before));
    EXPECT_FALSE(SignIn(EncodedAuth(Ann.Email, "old password")));
    EXPECT_TRUE(SignIn(EncodedAuth(Ann.Email, password[1].str())));
    // Good once.
    EXPECT_THAT(Body(page + "&Confirm=1"), HasSubstr("used already or is too old"));
    EXPECT_THAT(Body(page), HasSubstr("used already or is too old"));
    EXPECT_THAT(Body("/ResetPassword?Link=made-up&Confirm=1"), HasSubstr("used already or is too old"));
}

TEST_F(MailFromTheServer, AResetIsRefusedForNobodyPastThreeLinksAndWithoutARelay) {
    EXPECT_TRUE(Client->Ask(Message::RequestPasswordResetEmailAsync, std::string("nobody@example.org"))
                    .Is(ErrorTypes::InvalidEmail));
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(Client->Ask(Message::RequestPasswordResetEmailAsync, Ann.Email).Error);
    }
    EXPECT_TRUE(Client->Ask(Message::RequestPasswordResetEmailAsync, Ann.Email).Is(ErrorTypes::BruteForceLimitReached));
    EXPECT_EQ(Relay.WaitFor(3).size(), 3u);

    Settings.Mail = {};
    Restart();
    EXPECT_TRUE(Client->Ask(Message::RequestPasswordResetEmailAsync, std::string("bob@example.org"))
                    .Is(ErrorTypes::CannotSendEmail));
}

// Notices are mailed to those who chose e-mail for their kind, and not to the others.
TEST_F(MailFromTheServer, ANoticeIsMailedOnlyToThoseWhoChoseMailForItsKind) {
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const auto thread =
        Client->Ask(Message::CreateForumThreadAsync, Ann.Login(), 11, std::string("Openings"), std::string("First"));
    ASSERT_FALSE(thread.Error);
    for (const Account& who : {Ann, bob}) {
        ASSERT_FALSE(Client->Ask(Message::WatchForumThreadAsync, who.Login(), thread.Value, true).Error);
    }
    ASSERT_FALSE(Client
                     ->Ask(Message::SetNotificationSettingsAsync, Ann.Login(), std::string("ForumWatch"), true, true,
                           EmailSetting::Off, std::optional<std::string>())
                     .Error);
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, cat.Login(), thread.Value, std::string("Second")).Error);

    const auto mailed = Relay.WaitFor(1);
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_THAT(mailed[0].To, testing::ElementsAre("<bob@example.org>"));
    EXPECT_EQ(mailed[0].Subject, "Cat replied to the thread Openings");
    EXPECT_THAT(mailed[0].Body, HasSubstr("notification settings"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Relay.Messages().size(), 1u);
}

}  // namespace
}  // namespace quorvel::test
