#pragma once

#include <optional>
#include <string>

#include "shared/foundation/messages/account_message_types.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

inline constexpr Request<void(Auth, std::string newEmail)> ChangeEmailAsync{MessageTypes::ChangeEmail};

/// A link that names the signed-in player on one page of the server's site, for a browser that holds no sign-in:
/// the token that the page's address carries as "Link=", good once and for a few minutes, and only on the page at
/// `path` (such as "/Unlockables"), never a sign-in of its own.
inline constexpr Request<std::optional<std::string>(Auth, std::string path)> GetPageLinkAsync{
    MessageTypes::GetPageLink};

/// The result is the new login token.
inline constexpr Request<std::optional<std::string>(Auth, std::string newPassword)> ChangePasswordAsync{
    MessageTypes::ChangePassword};

inline constexpr Request<void(Auth, GameColor newDefaultColor, std::optional<GameColor> alternateColorOpt)>
    ChangeDefaultColorAsync{MessageTypes::ChangeDefaultColor};

/// The time zone is UTC minus local time, in minutes.
inline constexpr Request<void(Auth, int newTimezone)> ChangeTimezoneAsync{MessageTypes::ChangeTimezone};

inline constexpr Request<void(Auth, bool enableDialog)> ChangeReceiveCardDialogAsync{
    MessageTypes::ChangeReceiveCardDialog};

inline constexpr Request<void(Auth, std::string newUsername)> ChangeUsernameAsync{MessageTypes::ChangeUsername};

inline constexpr Request<void(Auth, std::optional<std::string> passwordOpt)> DeleteAccountAsync{
    MessageTypes::DeleteAccount};

inline constexpr Request<void(Auth, bool fullScreen, bool bottom, bool website, bool mc)> ChangeAdvertisementsAsync{
    MessageTypes::ChangeAdvertisements};

inline constexpr Request<void(Auth, bool neverPopUpCoinWheel)> ChangeNeverPopsUpCoinWheelAsync{
    MessageTypes::ChangeNeverPopsUpCoinWheel};

/// Starts a vacation.
inline constexpr Request<void(Auth, int vacationLength)> ChangeVacationStatusAsync{MessageTypes::ChangeVacationStatus};

/// `which` is 2 for the tutorial of multi-day games, otherwise 1.
inline constexpr Request<void(Auth, int which)> CompletedSurrenderTutorialAsync{
    MessageTypes::CompletedSurrenderTutorial};

}  // namespace quorvel::Message
