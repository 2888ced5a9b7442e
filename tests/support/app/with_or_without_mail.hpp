#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/mail_relay_stand_in.hpp"

namespace quorvel::test {

/// A journey's screen, and whether its server sends mail.
struct MailCase {
    engine::ScreenInfo Screen;
    bool Relay = false;
};

/// A game server of its own that sends its mail through a relay of the test's own, or names none, and devices set up
/// as its operator sets them beside it.
class WithOrWithoutMail : public OnlineFixture, public testing::WithParamInterface<MailCase> {
protected:
    WithOrWithoutMail();

    /// The relay, where the server names one.
    std::optional<MailRelayStandIn> Relay;
};

/// "DesktopWithARelay", "PhoneWithoutMail" and the like.
std::string MailCaseName(const testing::TestParamInfo<MailCase>& info);

}  // namespace quorvel::test

/// Runs each test of the suite at a desktop's size and at a phone's, each with a relay and without.
#define QUORVEL_WITH_AND_WITHOUT_MAIL(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(AtBothSizes, Suite,                                                            \
                             testing::Values(quorvel::test::MailCase{quorvel::test::kDesktopScreen, true},  \
                                             quorvel::test::MailCase{quorvel::test::kPhoneScreen, true},    \
                                             quorvel::test::MailCase{quorvel::test::kDesktopScreen, false}, \
                                             quorvel::test::MailCase{quorvel::test::kPhoneScreen, false}),  \
                             quorvel::test::MailCaseName)
