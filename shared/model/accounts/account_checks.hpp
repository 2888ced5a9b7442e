#pragma once

#include <optional>
#include <string_view>

/// The checks of what a player types to sign up, change their account or invite someone.
namespace quorvel::ZkUtility {

/// The longest name, in UTF-16 units, that a player may take.
inline constexpr int LongestUserName = 50;

inline constexpr std::string_view InvalidUserNameReason =
    "Your user name cannot start with an asterick, make yourself appear like an AI player, or use non-printable "
    "characters.";

/// The most combining marks that a name may stack on one letter: more than any language writes on one.
inline constexpr int MostMarksOnALetter = 4;

/// Why the characters of a name may not be used, or nothing: a name may hold nothing invisible (a zero-width joiner,
/// a word joiner), nothing that turns the direction of the text, and no letter under a stack of marks, each of which
/// would let it pass for another player's name or draw over the text around it.
std::optional<std::string_view> UserNameCharactersProblem(std::string_view userName);

/// Why a name that other players read, such as a map's, a game's, a template's or a mod's, may not be used, or
/// nothing: the characters that a player's name may not hold (`UserNameCharactersProblem`), and control characters,
/// which a terminal or a log would obey.
std::optional<std::string_view> ShownNameProblem(std::string_view name);

/// Refuses names that could pass for an AI's or a deleted account's, also when spelled with foreign letters, and
/// those whose characters `UserNameCharactersProblem` refuses.
bool IsValidUserName(std::string_view userName);

bool EmailIsValid(std::string_view email);

/// Why the password is refused, or nothing when it will do. `playerName` is empty for someone without an account.
std::optional<std::string_view> BadPasswordReason(std::string_view password, std::string_view playerName = {});

}  // namespace quorvel::ZkUtility
