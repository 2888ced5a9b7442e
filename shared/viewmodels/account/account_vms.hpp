#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class ServerException;
struct FullProfileData;
struct Player;
struct SuspensionData;

/// Making an account, by e-mail address and password or through an outside sign-in. Every problem reaches the
/// caller as a text; the password goes only into the request.
namespace SignUpVM {

inline constexpr const char* EmailMessage =
    "Please specify your real email address. Quorvel does not spam at all. These are used to receive notifications "
    "about games you are in and they can easily be turned off.";

using SignUpError = std::function<void(const std::string& problem)>;
using SignedUp = std::function<void(const AuthBase&, const Player&, const std::string& authToken)>;

/// What the device carries over into the new account.
struct Origin {
    std::optional<std::string> FirstReferrer;
    Platform FromPlatform{};
    std::optional<std::string> LocalResultsOpt;
    std::optional<std::string> FingerprintOpt;
    std::optional<Bytes> KelvLocalResultsOpt;
};

void SignUp(StackRef stack, const Auth& silentAuthOpt, const std::optional<std::string>& validatedToken,
            const std::string& email, const std::string& password1Arg, const std::string& password2Arg,
            GameColor desiredColor, std::string userNameArg, const Origin& origin, SignUpError onError,
            SignedUp onSuccess);
void SignUpThirdParty(StackRef stack, const Auth& silentAuthOpt, const AuthBase& initialAuth,
                      const std::optional<std::string>& validatedToken, const std::string& email,
                      GameColor desiredColor, std::string userNameArg, const Origin& origin, bool isAppleAuth,
                      SignUpError onError, SignedUp onSuccess);
/// The problem, or nothing. Tidies the name in place.
std::optional<std::string> SignUpValidate(const std::string& emailArg, GameColor desiredColor, std::string& userName,
                                          bool isAppleAuth);
/// Throws the errors that have no text.
std::string ErrorMessage(const ServerException& error);

}  // namespace SignUpVM

namespace ForgotPasswordVM {
inline constexpr const char* IntroText =
    "Please enter the e-mail address of your account below.  Where the server sends e-mail, a link to reset your "
    "password is e-mailed to you; where it does not, you are told so, and the server's operator can give your "
    "account a new password.";
void Submit(StackRef stack, const std::string& email, std::function<void(bool sent, const std::string& text)> response);
}  // namespace ForgotPasswordVM

namespace ChangeEmailVM {
inline constexpr const char* NotValidMessage = "E-mail address is invalid. Please check for mistakes and try again.";
inline constexpr const char* EmailInUseMessage = "That e-mail address already belongs to another player.";
}  // namespace ChangeEmailVM

namespace ChangePasswordVM {
inline constexpr const char* OldPasswordWrong = "Current password is incorrect.  Please try again.";
inline constexpr const char* PasswordMismatch = "Passwords do not match. Please try again.";
}  // namespace ChangePasswordVM

namespace ChangeVacationVM {
inline constexpr const char* TooManyVacationsInOneYearMessage =
    "You've already used up all of your vacations this year.";
inline constexpr const char* CannotGoOnVacationWhileStillInLadder =
    "You can't go on vacation while in a ladder.  Please leave all ladders first and try again.  You don't need to "
    "surrender from the individual ladder games.";
}  // namespace ChangeVacationVM

namespace ChangeUsernameVM {
std::optional<std::string> Validate(const std::optional<std::string>& name);
}  // namespace ChangeUsernameVM

namespace SuspensionVM {
/// Whether the suspension never ends: a ban.
bool IsPermanent(const SuspensionData& data);
std::string SuspensionString(const SuspensionData& data, const std::function<std::string(DateTime)>& renderString);
}  // namespace SuspensionVM

namespace ViewFullProfileVM {
std::string TimesBootedText(const FullProfileData& data);
std::optional<std::string> SuspendedLabel(const FullProfileData& data);
float PercentageRealTime(const FullProfileData& data);
}  // namespace ViewFullProfileVM

}  // namespace quorvel
