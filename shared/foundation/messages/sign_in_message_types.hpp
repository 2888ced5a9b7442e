#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the signing up and in. The numbers are part of the protocol; a new one takes a number no feature
// uses.

inline constexpr MessageType SignUp{2};
inline constexpr MessageType SignUpThirdParty{3};
inline constexpr MessageType CreateSilentAccount{4};
inline constexpr MessageType SignUpSilent{5};
inline constexpr MessageType SignUpSilentThirdParty{6};
inline constexpr MessageType SilentNameAndColor{7};
inline constexpr MessageType RequestPasswordResetEmail{25};
inline constexpr MessageType ResetPassword{26};
inline constexpr MessageType SignIn{63};
inline constexpr MessageType SetDE{140};
inline constexpr MessageType AcceptRules{151};
inline constexpr MessageType GetSuspensionData{170};
inline constexpr MessageType AcknowledgeWarning{174};
inline constexpr MessageType SignOut{321};

inline constexpr auto kSignInTypes =
    ListMessageTypes<SignUp, SignUpThirdParty, CreateSilentAccount, SignUpSilent, SignUpSilentThirdParty,
                     SilentNameAndColor, RequestPasswordResetEmail, ResetPassword, SignIn, SetDE, AcceptRules,
                     GetSuspensionData, AcknowledgeWarning, SignOut>();

}  // namespace quorvel::MessageTypes
