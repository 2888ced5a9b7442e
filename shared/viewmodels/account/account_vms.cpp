#include "shared/viewmodels/account/account_vms.hpp"

#include <fmt/format.h>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/accounts/account_checks.hpp"
#include "shared/protocol/players/profile.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"

namespace quorvel {
namespace {

constexpr int kBootsCounted = 100;
/// Suspensions beyond it are for good.
constexpr int kPermanentSuspensionYear = 3000;

/// The stack's wait stops before the reply is seen, whatever it says.
template <class Result>
auto StopWaitThen(StackRef stack, std::string reason, std::function<void(Reply<Result>)> then) {
    return [stack, reason = std::move(reason), then = std::move(then)](Reply<Result> reply) {
        WaitDialogVM::Stop(stack, reason);
        then(std::move(reply));
    };
}

void Finish(const SignUpVM::SignUpError& onError, const std::function<void(SignUpReturn&)>& onSuccess,
            Reply<std::optional<SignUpReturn>> reply) {
    if (reply.Error) {
        return onError(SignUpVM::ErrorMessage(*reply.Error));
    }
    onSuccess(reply.Require());
}

}  // namespace

namespace SignUpVM {

std::optional<std::string> SignUpValidate(const std::string& emailArg, GameColor, std::string& userName,
                                          bool isAppleAuth) {
    if (const auto problem = ZkUtility::UserNameCharactersProblem(userName)) {
        return std::string(*problem);
    }
    userName = SharedUtility::SmartTrim(userName);
    if (userName.empty()) {
        return "You must specify a name";
    }
    const std::string email = Trim(emailArg);
    if ((email.empty() && !isAppleAuth) || (!email.empty() && !ZkUtility::EmailIsValid(email))) {
        return EmailMessage;
    }
    if (!ZkUtility::IsValidUserName(userName)) {
        return std::string(ZkUtility::InvalidUserNameReason);
    }
    return std::nullopt;
}

void SignUp(StackRef stack, const Auth& silentAuthOpt, const std::optional<std::string>& validatedToken,
            const std::string& email, const std::string& password1Arg, const std::string& password2Arg,
            GameColor desiredColor, std::string userNameArg, const Origin& origin, SignUpError onError,
            SignedUp onSuccess) {
    Assert::Fatal(static_cast<bool>(onError), "onError is null");
    Assert::Fatal(static_cast<bool>(onSuccess), "onSuccess is null");
    const std::string password = Trim(password1Arg);
    if (password != Trim(password2Arg)) {
        return onError("Your passwords do not match");
    }
    if (const auto reason = ZkUtility::BadPasswordReason(password)) {
        return onError(std::string(*reason));
    }
    if (const auto problem = SignUpValidate(email, desiredColor, userNameArg, false)) {
        return onError(*problem);
    }
    WaitDialogVM::Start(stack, "Signing up...");
    const auto done = [email, onError, onSuccess](Reply<std::optional<SignUpReturn>> reply) {
        Finish(
            onError,
            [&](SignUpReturn& signedUp) {
                onSuccess(EncodedAuth(email, signedUp.AuthToken), signedUp.PlayerInstance.value(), signedUp.AuthToken);
            },
            std::move(reply));
    };
    if (silentAuthOpt) {
        Message::SignUpSilentAsync(silentAuthOpt, email, userNameArg, desiredColor, password,
                                   StopWaitThen<std::optional<SignUpReturn>>(stack, "SignUpVM2-Silent", done));
    } else {
        Message::SignUpAsync(email, validatedToken, userNameArg, desiredColor, password, origin.FirstReferrer,
                             origin.FromPlatform, origin.LocalResultsOpt, origin.FingerprintOpt,
                             origin.KelvLocalResultsOpt,
                             StopWaitThen<std::optional<SignUpReturn>>(stack, "SignUpVM2", done));
    }
}

void SignUpThirdParty(StackRef stack, const Auth& silentAuthOpt, const AuthBase& initialAuth,
                      const std::optional<std::string>& validatedToken, const std::string& email,
                      GameColor desiredColor, std::string userNameArg, const Origin& origin, bool isAppleAuth,
                      SignUpError onError, SignedUp onSuccess) {
    if (const auto problem = SignUpValidate(email, desiredColor, userNameArg, isAppleAuth)) {
        return onError(*problem);
    }
    WaitDialogVM::Start(stack, "Signing up...");
    const auto done = [initialAuth, onError, onSuccess](Reply<std::optional<SignUpReturn>> reply) {
        Finish(
            onError,
            [&](SignUpReturn& signedUp) {
                AuthBase repeat;
                if (const auto* facebook = std::get_if<FacebookInitialAuth>(&initialAuth)) {
                    repeat = FacebookRepeatAuth{facebook->ID, signedUp.AuthToken, facebook->TokenForBusiness};
                } else if (const auto* apple = std::get_if<AppleInitialAuth>(&initialAuth)) {
                    repeat = AppleRepeatAuth{apple->ID, signedUp.AuthToken};
                } else {
                    throw std::logic_error("Unexpected initial auth");
                }
                onSuccess(repeat, signedUp.PlayerInstance.value(), signedUp.AuthToken);
            },
            std::move(reply));
    };
    const std::optional<std::string> emailOpt = email.empty() ? std::nullopt : std::optional(email);
    if (silentAuthOpt) {
        Message::SignUpSilentThirdPartyAsync(
            initialAuth, silentAuthOpt, emailOpt, userNameArg, desiredColor,
            StopWaitThen<std::optional<SignUpReturn>>(stack, "SignUpSilentThirdParty", done));
    } else {
        Message::SignUpThirdPartyAsync(initialAuth, emailOpt, validatedToken, userNameArg, desiredColor,
                                       origin.FirstReferrer, origin.FromPlatform, origin.LocalResultsOpt,
                                       origin.FingerprintOpt, origin.KelvLocalResultsOpt,
                                       StopWaitThen<std::optional<SignUpReturn>>(stack, "SignUpThirdParty", done));
    }
}

std::string ErrorMessage(const ServerException& error) {
    switch (error.ErrorType) {
        case ErrorTypes::InvalidPlayer:
            return "That e-mail address did not match our records.  Please use the e-mail address that you received "
                   "the welcome email to.";
        case ErrorTypes::InvalidToken:
            return "The email token could not be validated. Please contact support if this problem persists.";
        case ErrorTypes::AlreadySignedUp:
            return "This e-mail address is already signed up!  You can use the sign-in link to sign in.  If you're "
                   "having trouble logging in, use the 'Forgot your password' link to reset your password.";
        case ErrorTypes::EmailInUse:
            return "That e-mail address is already in use.  Please use the log-in link to log in.";
        case ErrorTypes::BadPassword: return "This password is too easy to guess.  Please use a more secure password.";
        case ErrorTypes::IPBlocked:
        case ErrorTypes::FingerprintBlocked: {
            std::string text =
                "We're sorry, but your network is blocked from signing up new accounts.  This most likely means that "
                "someone has been abusing Quorvel from your network.";
            // Without an operator to write to, the last sentence is left out.
            if (const std::string& support = Deployment().SupportEmail; !support.empty()) {
                text += "  If you believe this message to be in error, please contact " + support;
            }
            return text;
        }
        case ErrorTypes::BruteForceLimitReached: return "Sorry, you've tried too many times.  Please try again later.";
        case ErrorTypes::DisposableEmailNotAllowed: return std::string(Constants::DisposableEmailErrorMessage);
        default: throw error;
    }
}

}  // namespace SignUpVM

namespace ForgotPasswordVM {

void Submit(StackRef stack, const std::string& email, std::function<void(bool, const std::string&)> response) {
    WaitDialogVM::Start(stack, "Submitting...");
    Message::RequestPasswordResetEmailAsync(
        Trim(email), StopWaitThen<void>(stack, "ForgotPasswordVM", [email, response](Reply<> reply) {
            if (reply.Is(ErrorTypes::InvalidEmail)) {
                response(false,
                         "Sorry, that e-mail address doesn't exist in Quorvel.  Please check it for typos, or "
                         "try a different e-mail address.");
            } else if (reply.Is(ErrorTypes::CannotResetPasswordIfNotSignedUp)) {
                response(false,
                         "Oops! You can't reset your password since you have not established one in the first "
                         "place yet.  Please visit the Sign-Up page to establish your account.");
            } else if (reply.Is(ErrorTypes::BruteForceLimitReached)) {
                response(false, "Sorry, you've tried too many incorrect e-mails.  Please try again later.");
            } else if (reply.Is(ErrorTypes::CannotSendEmail)) {
                response(false,
                         "Sorry, this server does not send e-mail, so it cannot send you a link to reset your "
                         "password.  Ask the server's operator, who can give your account a new password.");
            } else {
                reply.ThrowIfError();
                response(true, "Please check your e-mail at " + email +
                                   ".  You should receive an e-mail with instructions on how to reset your password.");
            }
        }));
}

}  // namespace ForgotPasswordVM

namespace ChangeUsernameVM {

std::optional<std::string> Validate(const std::optional<std::string>& name) {
    if (!name || Trim(*name).empty()) {
        return "Your name cannot be blank";
    }
    if (Utf16Length(*name) > ZkUtility::LongestUserName) {
        return "You name cannot be longer than 50 characters";
    }
    if (const auto problem = ZkUtility::UserNameCharactersProblem(*name)) {
        return std::string(*problem);
    }
    if (!ZkUtility::IsValidUserName(*name)) {
        return std::string(ZkUtility::InvalidUserNameReason);
    }
    return std::nullopt;
}

}  // namespace ChangeUsernameVM

namespace SuspensionVM {

bool IsPermanent(const SuspensionData& data) {
    return data.Until.Year() > kPermanentSuspensionYear;
}

std::string SuspensionString(const SuspensionData& data, const std::function<std::string(DateTime)>& renderString) {
    std::string text = IsPermanent(data)
                           ? "You have been suspended for violating Quorvel's rules.\n\n"
                           : "You have been temporarily suspended for violating Quorvel's rules.  You will have access "
                             "again on " +
                                 renderString(data.Until) + "\n\n";
    text += "Please take this opportunity to review the Quorvel rules\n\n";
    text += RulesVM::Rules;
    if (!data.Reason.empty()) {
        text += "\n\nThe reason you were suspended follows:\n\n" + data.Reason;
    }
    text +=
        "\n\nNote that if you try to bypass this suspension by using another account for ANY REASON, you will "
        "receive a permanent ban for all accounts and future accounts.";
    return text;
}

}  // namespace SuspensionVM

namespace ViewFullProfileVM {

std::string TimesBootedText(const FullProfileData& data) {
    if (data.TimesBooted == 0) {
        return "Never booted from a game.";
    }
    if (data.TimesBooted == -1) {
        return "";
    }
    // The share is already a percentage: 1250 hundredths read "12.5%".
    return fmt::format("Booted {} time{} ({}% of their last {})", data.TimesBooted, data.TimesBooted == 1 ? "" : "s",
                       ZkUtility::FormatFloat(data.BootPercentage(), 1), kBootsCounted);
}

std::optional<std::string> SuspendedLabel(const FullProfileData& data) {
    if (TimeZk::Now() < data.SuspendedUntil) {
        return "This player is currently suspended for violating Quorvel's rules";
    }
    return std::nullopt;
}

float PercentageRealTime(const FullProfileData& data) {
    if (data.NumberOfMPGames == 0) {
        return 0;
    }
    return static_cast<float>(data.NumberOfRealTimeGamesCompleted) / static_cast<float>(data.NumberOfMPGames);
}

}  // namespace ViewFullProfileVM
}  // namespace quorvel
