#include "server/accounts/account_rules.hpp"

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/accounts/account_checks.hpp"

namespace quorvel::server {
namespace {

constexpr std::size_t kLongestEmail = 254;
/// Hashing reads all of it, so there is a bound.
constexpr std::size_t kLongestPassword = 1024;

}  // namespace

std::string CheckedEmail(std::string_view email) {
    std::string trimmed = Trim(email);
    Require(trimmed.size() <= kLongestEmail && ZkUtility::EmailIsValid(trimmed), ErrorTypes::InvalidEmail);
    // Silent accounts sign in under these names.
    Require(!trimmed.starts_with("Silent_"), ErrorTypes::InvalidEmail);
    return trimmed;
}

std::string CheckedName(std::string_view name) {
    // As sent: trimming makes some invisible characters spaces.
    if (const auto problem = ZkUtility::UserNameCharactersProblem(name)) {
        throw ServerException(ErrorTypes::InvalidUserName, std::string(*problem));
    }
    std::string trimmed = SharedUtility::SmartTrim(name);
    Require(Utf16Length(trimmed) <= ZkUtility::LongestUserName, ErrorTypes::StringTooLong);
    Require(ZkUtility::IsValidUserName(trimmed), ErrorTypes::InvalidUserName);
    return trimmed;
}

void CheckShownName(std::string_view name) {
    if (const auto problem = ZkUtility::ShownNameProblem(name)) {
        throw ServerException(ErrorTypes::ArgumentError, std::string(*problem));
    }
}

void CheckPassword(std::string_view password, std::string_view playerName) {
    Require(password.size() <= kLongestPassword && !ZkUtility::BadPasswordReason(password, playerName),
            ErrorTypes::BadPassword);
}

GameColor CheckedColor(const GameColor& color) {
    Require(GameColor::IsValidIndex(color.Index), ErrorTypes::InvalidColor);
    return color;
}

Platform CheckedPlatform(Platform platform) {
    const std::string name = EnumName(platform);
    Require(!name.empty() && !std::isdigit(static_cast<unsigned char>(name.back())), ErrorTypes::ArgumentError);
    return platform;
}

}  // namespace quorvel::server
