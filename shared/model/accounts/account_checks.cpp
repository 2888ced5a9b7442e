#include "shared/model/accounts/account_checks.hpp"

#include <algorithm>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/locale/ununicode.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/settings/player_invite.hpp"

namespace quorvel::ZkUtility {
namespace {

/// AIs are named "AI 1", or "AI (was: Ann)" when they took over. "Al" with a small L is a real name unless a number
/// follows it.
bool LooksLikeAnAI(std::string_view name, std::string_view ascii) {
    const std::string_view afterPrefix = name.substr(Utf16Prefix(name, 3).size());
    return ascii.starts_with("AI ") || ascii.starts_with("A1 ") ||
           (ascii.starts_with("Al ") && SharedUtility::WillParseToInt(afterPrefix)) || ContainsText(ascii, "(was:") ||
           ContainsText(ascii, "(vvas:");
}

}  // namespace

std::optional<std::string_view> UserNameCharactersProblem(std::string_view userName) {
    if (std::ranges::any_of(ToCodePoints(userName), SharedUtility::IsInvisibleOrDirectionControl)) {
        return "A name may not hold invisible characters or characters that change the direction of the text.";
    }
    if (SharedUtility::MostMarksOnOneCharacter(userName) > MostMarksOnALetter) {
        return "A name may not stack more than 4 accents or marks on one letter.";
    }
    return std::nullopt;
}

std::optional<std::string_view> ShownNameProblem(std::string_view name) {
    if (std::ranges::any_of(ToCodePoints(name), SharedUtility::IsControlCharacter)) {
        return "A name may not hold control characters.";
    }
    return UserNameCharactersProblem(name);
}

bool IsValidUserName(std::string_view userName) {
    const std::string name = SharedUtility::SmartTrim(userName);
    if (name.empty() || std::ranges::any_of(ToCodePoints(name), SharedUtility::IsControlCharacter) ||
        UserNameCharactersProblem(userName)) {
        return false;
    }
    const std::string ascii = Ununicode::Strip(name);
    return ascii != Constants::DeletedPlayerName && !ascii.starts_with('*') && !LooksLikeAnAI(name, ascii);
}

bool EmailIsValid(std::string_view email) {
    static const Regex kAddress(R"(^([^<>()\[\]\\.,;:\s@"]+(\.[^<>()\[\]\\.,;:\s@"]+)*|".+"))"
                                R"(@(\[[0-9]{1,3}(\.[0-9]{1,3}){3}\]|([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,})\z)");
    return !PlayerInvite::IsSpecialInviteString(email) && kAddress.IsMatch(email);
}

std::optional<std::string_view> BadPasswordReason(std::string_view password, std::string_view playerName) {
    if (Utf16Length(password) < 5) {
        return "Password must be at least 5 characters long.";
    }
    const std::string_view badPasswords[] = {"password", "12345",  "123456",  "12345678",
                                             "qwerty",   "abc123", "sendrak", playerName};
    if (std::ranges::any_of(badPasswords, [&](std::string_view bad) { return EqualsIgnoreCase(password, bad); })) {
        return "Password is too easy to guess.";
    }
    return std::nullopt;
}

}  // namespace quorvel::ZkUtility
