#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "server/mail/mailer.hpp"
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

/// The lines that a mailer logs.
struct MailerLog {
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
        MailerLog log;
        {
            Mailer mailer(relay.Options(), log.Sink());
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
    MailerLog log;
    {
        Mailer mailer(relay.Options(), log.Sink());
        ASSERT_TRUE(mailer.Send({.To = "ann@example.org", .Subject = "Hello", .Body = "Hi"}));
        EXPECT_EQ(relay.WaitFor(1).size(), 1u);
        EXPECT_THAT(log.Joined(), HasSubstr("tried again"));
        for (const std::string address : {"", "ann", "ann@example.org\r\nRCPT TO:<eve@example.org>", "a b@example.org",
                                          "<ann@example.org>", "ann@example.org,eve@example.org", "@example.org"}) {
            EXPECT_FALSE(mailer.Send({.To = address, .Subject = "x", .Body = "x"})) << address;
        }
    }
    MailRelayOptions unreachable = relay.Options();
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

}  // namespace
}  // namespace quorvel::test
