#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"
#include "shared/protocol/tournaments/tournament_info.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<MyTournamentsReturn>(Auth, MyTournamentsFilter, int offset)>
    GetMyTournamentsAsync{MessageType::GetMyTournaments};

inline constexpr Request<std::optional<std::vector<TournamentInfo>>(Auth)> GetOpenTournamentsAsync{
    MessageType::GetOpenTournaments};

/// The chat id is text behind a presence flag of its own, so it travels with two flags.
inline constexpr Request<std::optional<GetTournamentDetailsReturn>(
    Auth authOpt, int tournamentID, std::optional<std::int64_t> highestSeenTournamentChat)>
    GetTournamentDetailsAsync{MessageType::GetTournamentDetails};

/// Whether the player may have one more private tournament.
inline constexpr Request<bool(Auth)> CanCreateTournamentAsync{MessageType::CanCreateTournament};

/// The lowest entry fee, in coins, for a tournament of this pace.
inline constexpr Request<int(bool realTime)> OpenTournamentsStatusAsync{MessageType::OpenTournamentsStatus};

/// The result is the tournament's id. The fee travels in the settings, so `entryFeeAndExtraCoinsBackcompat` stays
/// absent.
inline constexpr Request<int(Auth, std::vector<PlayerIDType> players, GameStartSettings, TournamentType, int teamSize,
                             int teamsPerGame, int numberOfRoundsOrNumberOfTeams, bool canForwardInvites,
                             int roundRobinGamesAtOnce, bool isOpenTournament,
                             std::optional<std::string> entryFeeAndExtraCoinsBackcompat, TimeSpan startIn)>
    CreateTournamentAsync{MessageType::CreateTournament};

inline constexpr Request<void(Auth, int tournamentID)> DeleteTournamentAsync{MessageType::DeleteTournament};

inline constexpr Request<void(Auth, int tournamentID, TeamIDType, bool useMods)> JoinTournamentAsync{
    MessageType::JoinTournament};

inline constexpr Request<void(Auth, int tournamentID)> DeclineTournamentAsync{MessageType::DeclineTournament};

inline constexpr Request<void(Auth, int tournamentID, std::vector<PlayerIDType> targetPlayerIDs)>
    InvitePlayerToTournamentAsync{MessageType::InvitePlayerToTournament};

inline constexpr Request<void(Auth, int tournamentID, bool useMods)> StartTournamentAsync{MessageType::StartTournament};

/// The result holds the messages after `highestKnownID`.
inline constexpr Request<std::optional<std::vector<GameMessage>>(Auth, int tournamentID, std::string message,
                                                                 std::int64_t highestKnownID)>
    SendTournamentChatAsync{MessageType::SendTournamentChat};

inline constexpr Request<std::optional<std::vector<GameMessage>>(Auth authOpt, int tournamentID,
                                                                 std::int64_t highestKnownID, int limit)>
    GetTournamentChatAsync{MessageType::GetTournamentChat};

}  // namespace quorvel::Message
