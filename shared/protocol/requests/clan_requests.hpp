#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// A request that names no clan acts on the player's own.

inline constexpr Request<std::optional<std::vector<Clan>>()> GetClansAsync{MessageType::GetClans};

inline constexpr Request<std::optional<std::vector<ClanInfo>>()> GetOpenClansAsync{MessageType::GetOpenClans};

inline constexpr Request<std::optional<ClanForClient>(Auth authOpt, ClanIDType)> GetClanAsync{MessageType::GetClan};

/// False when the player must first pay for a clan.
inline constexpr Request<bool(Auth)> CanCreateClanAsync{MessageType::CanCreateClan};

inline constexpr Request<ClanIDType(Auth, std::string name, std::optional<std::string> codeOpt)> CreateClanAsync{
    MessageType::CreateClan};

inline constexpr Request<void(Auth, std::string bio, std::string tagline, std::string link)> UpdateClanAsync{
    MessageType::UpdateClan};

inline constexpr Request<void(Auth, PlayerIDType)> InviteToClanAsync{MessageType::InviteToClan};

inline constexpr Request<void(Auth, ClanIDType)> AcceptClanInviteAsync{MessageType::AcceptClanInvite};

inline constexpr Request<void(Auth, ClanIDType)> RejectClanInviteAsync{MessageType::RejectClanInvite};

inline constexpr Request<void(Auth, PlayerIDType)> RevokeClanInviteAsync{MessageType::RevokeClanInvite};

inline constexpr Request<void(Auth, ClanIDType)> JoinOpenClanAsync{MessageType::JoinOpenClan};

/// Players leave by removing themselves.
inline constexpr Request<void(Auth, PlayerIDType)> RemoveFromClanAsync{MessageType::RemoveFromClan};

inline constexpr Request<void(Auth, PlayerIDType, std::string title)> SetClanTitleAsync{MessageType::SetClanTitle};

inline constexpr Request<void(Auth, PlayerIDType, bool isManager)> SetClanManagerAsync{MessageType::SetClanManager};

/// Without an image it deletes the clan's.
inline constexpr Request<void(Auth, std::optional<Bytes> image)> StoreClanImageAsync{MessageType::StoreClanImage};

inline constexpr Request<void(Auth, std::optional<Bytes> image)> StoreClanIconAsync{MessageType::StoreClanIcon};

inline constexpr Request<void(Auth, ClanIDType)> RecoverClanAsync{MessageType::RecoverClan};

inline constexpr Request<void(Auth, ClanIDType, bool isOpen)> SetClanOpenAsync{MessageType::SetClanOpen};

}  // namespace quorvel::Message
