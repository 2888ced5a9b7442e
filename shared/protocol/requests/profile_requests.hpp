#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/profile_message_types.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/players/profile.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<Profile>(PlayerIDType)> GetProfileAsync{MessageTypes::GetProfile};

inline constexpr Request<std::optional<FullProfileData>(Auth authOpt, PlayerIDType)> GetFullProfileAsync{
    MessageTypes::GetFullProfile};

/// The games that the two players have shared.
inline constexpr Request<std::optional<CommonGamesReturn>(Auth, PlayerIDType)> GetCommonGamesAsync{
    MessageTypes::GetCommonGames};

inline constexpr Request<void(Auth, std::optional<std::string> bio, std::optional<std::string> tagline,
                              std::optional<std::string> link, bool showRankedStatistics, bool showSPEStatistics)>
    StoreProfileDataAsync{MessageTypes::StoreProfileData};

/// Without an image it deletes the picture.
inline constexpr Request<void(Auth, std::optional<Bytes> image)> StoreProfileImageAsync{
    MessageTypes::StoreProfileImage};

// What the player chooses to show on the profile.

inline constexpr Request<std::optional<GetFavoriteGamesReturn>(Auth)> GetFavoriteGamesAsync{
    MessageTypes::GetFavoriteGames};

inline constexpr Request<void(Auth, GameIDType, bool set)> SetFavoriteGameAsync{MessageTypes::SetFavoriteGame,
                                                                                Routing::ByGame};

inline constexpr Request<std::optional<GetFavoriteTournamentsReturn>(Auth)> GetFavoriteTournamentsAsync{
    MessageTypes::GetFavoriteTournaments};

inline constexpr Request<void(Auth, int tournamentID, bool set)> SetFavoriteTournamentAsync{
    MessageTypes::SetFavoriteTournament};

inline constexpr Request<std::optional<std::vector<LadderStat>>(Auth)> GetLadderStatsAsync{
    MessageTypes::GetLadderStats};

inline constexpr Request<void(Auth, LadderTeamIDType, bool set)> SetLadderShowOnProfileAsync{
    MessageTypes::SetLadderShowOnProfile};

}  // namespace quorvel::Message
