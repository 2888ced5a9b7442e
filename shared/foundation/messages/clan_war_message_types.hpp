#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the clan wars. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetClanWar{291};
inline constexpr MessageType GetClanWarMap{292};
inline constexpr MessageType GetClanWarClan{293};
inline constexpr MessageType GetClanWarTimeslot{294};
inline constexpr MessageType ClanWarTimeslotSignup{295};
inline constexpr MessageType UpdateClanWar{296};
inline constexpr MessageType ClanWarClaim{297};
inline constexpr MessageType ClanWarGetFinalRankInfo{299};
inline constexpr MessageType ClanWarGetTerritoryInfo{300};
inline constexpr MessageType GetClanWars{301};

inline constexpr auto kClanWarTypes =
    ListMessageTypes<GetClanWar, GetClanWarMap, GetClanWarClan, GetClanWarTimeslot, ClanWarTimeslotSignup,
                     UpdateClanWar, ClanWarClaim, ClanWarGetFinalRankInfo, ClanWarGetTerritoryInfo, GetClanWars>();

}  // namespace quorvel::MessageTypes
