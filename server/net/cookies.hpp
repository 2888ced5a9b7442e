#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::server {

/// The value of one cookie in a request's Cookie header, as it was sent.
std::optional<std::string> CookieValue(std::string_view header, std::string_view name);

}  // namespace quorvel::server
