#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the profiles. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType StoreProfileData{123};
inline constexpr MessageType StoreProfileImage{124};
inline constexpr MessageType GetProfile{125};
inline constexpr MessageType GetFullProfile{175};
inline constexpr MessageType GetCommonGames{176};
inline constexpr MessageType GetFavoriteGames{306};
inline constexpr MessageType SetFavoriteGame{307};
inline constexpr MessageType GetFavoriteTournaments{308};
inline constexpr MessageType SetFavoriteTournament{309};
inline constexpr MessageType GetLadderStats{310};
inline constexpr MessageType SetLadderShowOnProfile{311};

inline constexpr auto kProfileTypes =
    ListMessageTypes<StoreProfileData, StoreProfileImage, GetProfile, GetFullProfile, GetCommonGames, GetFavoriteGames,
                     SetFavoriteGame, GetFavoriteTournaments, SetFavoriteTournament, GetLadderStats,
                     SetLadderShowOnProfile>();

}  // namespace quorvel::MessageTypes
