#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the clans. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetClans{193};
inline constexpr MessageType CanCreateClan{194};
inline constexpr MessageType CreateClan{195};
inline constexpr MessageType GetClan{196};
inline constexpr MessageType GetClanInvites{197};
inline constexpr MessageType UpdateClan{198};
inline constexpr MessageType InviteToClan{199};
inline constexpr MessageType AcceptClanInvite{200};
inline constexpr MessageType RejectClanInvite{201};
inline constexpr MessageType RevokeClanInvite{202};
inline constexpr MessageType RemoveFromClan{203};
inline constexpr MessageType SetClanTitle{204};
inline constexpr MessageType SetClanManager{205};
inline constexpr MessageType StoreClanImage{206};
inline constexpr MessageType StoreClanIcon{207};
inline constexpr MessageType RecoverClan{208};
inline constexpr MessageType SetClanOpen{209};
inline constexpr MessageType GetOpenClans{210};
inline constexpr MessageType JoinOpenClan{211};

inline constexpr auto kClanTypes =
    ListMessageTypes<GetClans, CanCreateClan, CreateClan, GetClan, GetClanInvites, UpdateClan, InviteToClan,
                     AcceptClanInvite, RejectClanInvite, RevokeClanInvite, RemoveFromClan, SetClanTitle, SetClanManager,
                     StoreClanImage, StoreClanIcon, RecoverClan, SetClanOpen, GetOpenClans, JoinOpenClan>();

}  // namespace quorvel::MessageTypes
