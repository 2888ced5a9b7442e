#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/clan_message_types.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// A request that names no clan acts on the player's own.

inline constexpr Request<std::optional<std::vector<Clan>>()> GetClansAsync{MessageTypes::GetClans};

inline constexpr Request<std::optional<std::vector<ClanInfo>>()> GetOpenClansAsync{MessageTypes::GetOpenClans};

inline constexpr Request<std::optional<ClanForClient>(Auth authOpt, ClanIDType)> GetClanAsync{MessageTypes::GetClan};

/// False when the player must first pay for a clan.
inline constexpr Request<bool(Auth)> CanCreateClanAsync{MessageTypes::CanCreateClan};

inline constexpr Request<ClanIDType(Auth, std::string name, std::optional<std::string> codeOpt)> CreateClanAsync{
    MessageTypes::CreateClan};

inline constexpr Request<void(Auth, std::string bio, std::string tagline, std::string link)> UpdateClanAsync{
    MessageTypes::UpdateClan};

inline constexpr Request<void(Auth, PlayerIDType)> InviteToClanAsync{MessageTypes::InviteToClan};

inline constexpr Request<void(Auth, ClanIDType)> AcceptClanInviteAsync{MessageTypes::AcceptClanInvite};

inline constexpr Request<void(Auth, ClanIDType)> RejectClanInviteAsync{MessageTypes::RejectClanInvite};

inline constexpr Request<void(Auth, PlayerIDType)> RevokeClanInviteAsync{MessageTypes::RevokeClanInvite};

inline constexpr Request<void(Auth, ClanIDType)> JoinOpenClanAsync{MessageTypes::JoinOpenClan};

/// Players leave by removing themselves.
inline constexpr Request<void(Auth, PlayerIDType)> RemoveFromClanAsync{MessageTypes::RemoveFromClan};

inline constexpr Request<void(Auth, PlayerIDType, std::string title)> SetClanTitleAsync{MessageTypes::SetClanTitle};

inline constexpr Request<void(Auth, PlayerIDType, bool isManager)> SetClanManagerAsync{MessageTypes::SetClanManager};

/// Without an image it deletes the clan's.
inline constexpr Request<void(Auth, std::optional<Bytes> image)> StoreClanImageAsync{MessageTypes::StoreClanImage};

inline constexpr Request<void(Auth, std::optional<Bytes> image)> StoreClanIconAsync{MessageTypes::StoreClanIcon};

inline constexpr Request<void(Auth, ClanIDType)> RecoverClanAsync{MessageTypes::RecoverClan};

inline constexpr Request<void(Auth, ClanIDType, bool isOpen)> SetClanOpenAsync{MessageTypes::SetClanOpen};

}  // namespace quorvel::Message
