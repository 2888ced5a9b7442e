#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shared/protocol/players/player_flags.hpp"

// What the operator of a server does with the server's own program, on the database of a server that may be running
// meanwhile, which reads what it needs afresh for each request. Each returns the line that says what was done, and
// throws `std::invalid_argument` for an account, post or map that is not there or a value that will not do. An
// account is named by its e-mail address or its player number.

namespace quorvel::server {

class Store;
struct ServerOptions;

/// A right that the operator grants and takes back: a flag of the player's record. A device that is signed in
/// learns of the change at its next sign-in.
struct OperatorRight {
    /// What follows "--grant-" and "--revoke-" in the program's options.
    std::string_view Option;
    PlayerFlags Flag;
    /// What the right lets its holder do, after "may".
    std::string_view Does;
};
std::span<const OperatorRight> OperatorRights();
std::string SetRight(Store& store, std::string_view account, const OperatorRight& right, bool enabled);

/// A warning that the player reads, with the rules, and acknowledges before they play on.
std::string Warn(Store& store, std::string_view account, const std::string& reason);
/// For so many days, or for ever (a ban) without them. The player's requests are refused at once.
std::string Suspend(Store& store, std::string_view account, std::optional<int> days, const std::string& reason);
std::string LiftSuspension(Store& store, std::string_view account);

/// Coins given as a gift, such as for a prize of the operator's own.
std::string GrantCoins(Store& store, std::string_view account, int coins);

/// The trophies that people judge, which no rule of the game awards: a beautiful map, a contest won, a community's
/// own ladder led, having played while the game was young. The operator gives them and takes them back, by the
/// name of their member (`BeautifulMap`); these names, in a line. The player is told of a trophy given as of any
/// achievement earned.
std::string OperatorTrophyNames();
std::string GrantTrophy(Store& store, std::string_view account, std::string_view trophy);
std::string RevokeTrophy(Store& store, std::string_view account, std::string_view trophy);

/// Gives a full account a new password, made at random and shown once to the operator, who passes it to the player
/// by a way they trust; every device of the account is signed out. For a player who forgot the password where the
/// server sends no mail.
std::string ResetPassword(Store& store, const ServerOptions& options, std::string_view account);

/// The account that players mail as the game's creator.
std::string NameCreator(Store& store, std::string_view account);

std::string RemovePost(Store& store, int thread, int post);
/// The newest reports that players filed of other players, one a line, newest first.
std::string ListReports(Store& store, int count);
/// A map that a player designed leaves every list and can be chosen for no game; its drawing goes, so that nobody
/// sees it any longer. Its designer reads the reason on the family's page. Only the operator or a map admin can
/// bring it back.
std::string RemoveMap(Store& store, const ServerOptions& options, int map, const std::string& reason);

/// What a command says, as a terminal should show it rather than obey it: each control character but the line
/// break, and each character that is invisible or turns the direction of the text, written as `\u{XXXX}`, and what
/// is not UTF-8 as U+FFFD. The names that players gave their maps, posts and accounts reach the operator's terminal
/// through it.
std::string ForTheTerminal(std::string_view said);

/// A copy of the database as it stands at one moment, written while the server runs on (SQLite's online backup). It
/// goes to a file beside `to` and is moved over it once whole.
std::string BackUp(const std::filesystem::path& database, const std::filesystem::path& to);

}  // namespace quorvel::server
