/*
 * Sets up each case from its parameter, first the screen and then the server, and names the case
 * from the same two values.
 */
#include "tests/support/app/with_or_without_mail.hpp"

namespace quorvel::test {

WithOrWithoutMail::WithOrWithoutMail() : OnlineFixture(ServerElsewhere{}) {
    Screen = GetParam().Screen;
    if (GetParam().Relay) {
        // The relay comes first, since the server starts with its options.
        Relay.emplace(MailRelayStandIn::Tls::Implicit, "", "");
        StartServerMailingThrough(Relay->Options());
    } else {
        StartServer();
    }
}

std::string MailCaseName(const testing::TestParamInfo<MailCase>& info) {
    return std::string(info.param.Screen.Size.x > info.param.Screen.Size.y ? "Desktop" : "Phone") +
           (info.param.Relay ? "WithARelay" : "WithoutMail");
}

}  // namespace quorvel::test
