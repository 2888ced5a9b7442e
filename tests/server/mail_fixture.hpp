#pragma once

#include "tests/support/game_server/mail_relay_stand_in.hpp"

namespace quorvel::test {

/// The fixture `Base` with a server that sends its mail through a relay of the test's own, over TLS from the start.
template <class Base>
class WithMailRelay : public Base {
protected:
    MailRelayStandIn Relay{MailRelayStandIn::Tls::Implicit, "", ""};

    WithMailRelay() {
        this->Settings.Mail = Relay.Options();
        this->Restart();
    }
};

}  // namespace quorvel::test
