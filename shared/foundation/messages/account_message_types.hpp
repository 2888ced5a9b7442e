#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the account's settings. The numbers are part of the protocol; a new one takes a number no feature
// uses.

inline constexpr MessageType GetGeneralInviteToken{1};
inline constexpr MessageType ProcessToken{11};
inline constexpr MessageType ChangeEmail{12};
inline constexpr MessageType EmailVerificationBegin{13};
inline constexpr MessageType EmailVerificationEnd{14};
inline constexpr MessageType ChangePassword{15};
inline constexpr MessageType ChangeDefaultColor{16};
inline constexpr MessageType ChangeTimezone{17};
inline constexpr MessageType ChangeReceiveCardDialog{18};
inline constexpr MessageType ChangeOpenGamePreference{19};
inline constexpr MessageType ChangeUsername{20};
inline constexpr MessageType DeleteAccount{21};
inline constexpr MessageType ChangeAdvertisements{23};
inline constexpr MessageType ChangeNeverPopsUpCoinWheel{24};
inline constexpr MessageType ChangeVacationStatus{27};
inline constexpr MessageType CompletedSurrenderTutorial{270};
inline constexpr MessageType GetPageLink{331};

inline constexpr auto kAccountTypes =
    ListMessageTypes<GetGeneralInviteToken, ProcessToken, ChangeEmail, EmailVerificationBegin, EmailVerificationEnd,
                     ChangePassword, ChangeDefaultColor, ChangeTimezone, ChangeReceiveCardDialog,
                     ChangeOpenGamePreference, ChangeUsername, DeleteAccount, ChangeAdvertisements,
                     ChangeNeverPopsUpCoinWheel, ChangeVacationStatus, CompletedSurrenderTutorial, GetPageLink>();

}  // namespace quorvel::MessageTypes
