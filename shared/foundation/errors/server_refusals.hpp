#pragma once

#include <optional>
#include <string>
#include <string_view>

// The words of the server's refusals that a player is shown as they are, made here for the server and found here by
// the client, so that both agree on them.

namespace quorvel::ServerRefusals {

/// "Too many attempts; try again in N s", sent with `ErrorTypes::DenialOfService`. N is at least 1.
std::string TooManyAttempts(int seconds);

/// "The server keeps no more than N WHAT", sent with `ErrorTypes::DenialOfService` when a list of the player's is
/// as long as it may be; `what` names the list's entries and where they are kept ("players on your invite list").
std::string ListIsFull(int most, std::string_view what);

/// "The server takes no more WHAT today; try again in T", sent with `ErrorTypes::DenialOfService` when the room
/// that an address or an account may fill in a day is spent; `what` names what and from whom ("bug reports from
/// your address"), and T is the wait in hours, or in minutes under two hours.
std::string DailyRoomSpent(std::string_view what, int seconds);

/// What a client is told of an error that the server did not expect, with `ErrorTypes::ServerError`: nothing of the
/// error, only the ticket under which the server logged it.
std::string Unexpected(std::string_view ticket);

/// The player's words of any of these refusals, from where they start in an error's text to the end of its line;
/// nothing when the text holds neither.
std::optional<std::string> ForThePlayer(std::string_view errorText);

}  // namespace quorvel::ServerRefusals
