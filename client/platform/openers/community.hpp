#pragma once

#include <optional>
#include <string>

#include "client/platform/openers/opener.hpp"
#include "shared/foundation/core/ids.hpp"

/// Clans, clan wars, chat and discussions: `Open::Clan(Stack(), clanID)`.
namespace quorvel::Open {

inline constexpr Opener<ClanIDType> Clan{"The clan's page"};

/// The season in progress, and over it the screen of a timeslot when one is given.
inline constexpr Opener<std::optional<int> /*timeslotID*/> ClanWar{"The clan war"};

inline constexpr Opener<> ClanWars{"The list of clan wars"};

inline constexpr Opener<int /*warID*/> ClanWarSeason{"The clan war"};

inline constexpr Opener<int /*timeslotID*/> ClanWarTimeslot{"The clan war"};

inline constexpr Opener<int /*warID*/, TerritoryIDType> ClanWarTerritoryNews{"The clan war"};

inline constexpr Opener<int /*warID*/> ClanWarFinalRanks{"The clan war"};

inline constexpr Opener<> ChatRoom{"The chat room"};

/// Opens the chat room, or closes it when it is open.
inline constexpr Opener<> ToggleChatRoom{"The chat room"};

/// The chat room as a screen of its own rather than a window beside the others.
inline constexpr Opener<> ChatRoomAsScene{"The chat room"};

inline constexpr Opener<LadderIDType> Ladder{"The ladder"};

inline constexpr Opener<> OpenClans{"The clans that are open to join"};

/// The player's private mail.
inline constexpr Opener<> PrivateMail{"Mail"};

inline constexpr Opener<DiscussionIDType, int /*offset*/> Discussion{"The discussion"};

inline constexpr Opener<PlayerIDType> SearchPrivateDiscussions{"Searching the mail"};

/// The mail composer, addressed to the player.
inline constexpr Opener<PlayerIDType, std::optional<std::string> /*name*/> SendMail{"Writing mail"};

inline constexpr Opener<> Forums{"The forums"};

inline constexpr Opener<> Clans{"The clans"};

}  // namespace quorvel::Open
