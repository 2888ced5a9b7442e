#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/model/game/game_color.hpp"
#include "shared/protocol/messaging/message_extras.hpp"

// The server's checks of what a player types. They repeat the client's, since a request can come from anywhere.

namespace quorvel::server {

/// The trimmed address, or `ServerException(InvalidEmail)`.
std::string CheckedEmail(std::string_view email);
/// The trimmed name, or `ServerException(InvalidUserName)` or `(StringTooLong)`.
std::string CheckedName(std::string_view name);
/// Throws `ServerException(ArgumentError)`, with the reason, for a name that other players read (a map's, a template's,
/// a mod's) as sent, before it is trimmed, by the rule of players' own names (`ZkUtility::ShownNameProblem`).
void CheckShownName(std::string_view name);
/// Throws `ServerException(BadPassword)` for a password that is too weak or too long.
void CheckPassword(std::string_view password, std::string_view playerName = {});
/// Throws `ServerException(InvalidColor)` for a colour outside the palette.
GameColor CheckedColor(const GameColor& color);
/// Throws `ServerException(ArgumentError)` for a platform that has no name.
Platform CheckedPlatform(Platform platform);

}  // namespace quorvel::server
