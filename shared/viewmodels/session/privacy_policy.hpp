#pragma once

#include <string>
#include <string_view>

namespace quorvel::PrivacyPolicy {

/// What the help screen shows, with the e-mail address of whoever operates the server.
std::string Text(std::string_view contactAddress);

}  // namespace quorvel::PrivacyPolicy
