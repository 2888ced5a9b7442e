#pragma once

#include <string>
#include <string_view>

namespace quorvel::PrivacyPolicy {

/// What the help screen shows, with the e-mail address of whoever operates the server, or, without one, the game's
/// own ways to ask and to delete an account. Only a server that sends mail sends notifications to the player's address.
std::string Text(std::string_view contactAddress, bool serverSendsMail);

}  // namespace quorvel::PrivacyPolicy
