#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/sign_in_message_types.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/players/sign_in_records.hpp"

namespace quorvel::Message {

// A new account takes over the single-player and Idle progress that was made on the device while signed out. The
// fingerprint is the device's identifier.

inline constexpr Request<std::optional<SignUpReturn>(
    std::string email, std::optional<std::string> gameToken, std::string desiredUsername, GameColor defaultColor,
    std::string desiredPassword, std::optional<std::string> firstReferrer, Platform fromPlatform,
    std::optional<std::string> speLocalResultsOpt, std::optional<std::string> fingerprintOpt,
    std::optional<Bytes> kelvLocalResultsOpt)>
    SignUpAsync{MessageTypes::SignUp};

/// Binds the new account to the Facebook or Apple identity in `initialAuth`.
inline constexpr Request<std::optional<SignUpReturn>(
    Auth initialAuth, std::optional<std::string> email, std::optional<std::string> gameToken,
    std::string desiredUsername, GameColor defaultColor, std::optional<std::string> firstReferrer,
    Platform fromPlatform, std::optional<std::string> speLocalResultsOpt, std::optional<std::string> fingerprintOpt,
    std::optional<Bytes> kelvLocalResultsOpt)>
    SignUpThirdPartyAsync{MessageTypes::SignUpThirdParty};

/// A silent account has no e-mail address. It signs in with `EncodedAuth::CreateSilent`.
inline constexpr Request<std::optional<SignUpReturn>(
    std::optional<std::string> usernameOpt, std::optional<GameColor> defaultColorOpt, Platform fromPlatform,
    std::optional<std::string> speLocalResultsOpt, std::optional<std::string> fingerprintOpt,
    std::optional<Bytes> kelvLocalResultsOpt)>
    CreateSilentAccountAsync{MessageTypes::CreateSilentAccount};

/// Turns the signed-in silent account into a full one.
inline constexpr Request<std::optional<SignUpReturn>(Auth, std::string email, std::string desiredUsername,
                                                     GameColor defaultColor, std::string desiredPassword)>
    SignUpSilentAsync{MessageTypes::SignUpSilent};

inline constexpr Request<std::optional<SignUpReturn>(Auth initialAuth, Auth auth, std::optional<std::string> email,
                                                     std::string desiredUsername, GameColor defaultColor)>
    SignUpSilentThirdPartyAsync{MessageTypes::SignUpSilentThirdParty};

inline constexpr Request<void(Auth, std::string desiredUsername, GameColor defaultColor)> SilentNameAndColorAsync{
    MessageTypes::SilentNameAndColor};

/// A success without a record is a refused login.
inline constexpr Request<std::optional<SignInReturn>(Auth, bool throwOnSuspended, bool getBlackList, bool getToast,
                                                     Platform fromPlatform,
                                                     std::optional<PlayerIDType> signedInFromSilentAccount)>
    SignInAsync{MessageTypes::SignIn};

/// Ends the login token that the record carries, so that it signs nobody in again; with `everywhere`, every token of
/// the account, which signs it out on all its devices.
inline constexpr Request<void(Auth, bool everywhere)> SignOutAsync{MessageTypes::SignOut};

inline constexpr Request<void(std::string email)> RequestPasswordResetEmailAsync{
    MessageTypes::RequestPasswordResetEmail};

inline constexpr Request<std::optional<SuspensionData>(Auth)> GetSuspensionDataAsync{MessageTypes::GetSuspensionData};

inline constexpr Request<void(Auth)> AcknowledgeWarningAsync{MessageTypes::AcknowledgeWarning};

/// `rulesID` is the version of the community rules.
inline constexpr Request<void(Auth, int rulesID)> AcceptRulesAsync{MessageTypes::AcceptRules};

/// Reports the flag that this device remembers from the account `deFrom`, which was signed in on it earlier.
inline constexpr Request<void(Auth, int deFlag, PlayerIDType deFrom, int deVer)> SetDEAsync{MessageTypes::SetDE};

}  // namespace quorvel::Message
