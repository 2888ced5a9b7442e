#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/tournament_message_types.hpp"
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
    GetMyTournamentsAsync{MessageTypes::GetMyTournaments};

inline constexpr Request<std::optional<std::vector<TournamentInfo>>(Auth)> GetOpenTournamentsAsync{
    MessageTypes::GetOpenTournaments};

/// The chat id is text behind a presence flag of its own, so it travels with two flags.
inline constexpr Request<std::optional<GetTournamentDetailsReturn>(
    Auth authOpt, int tournamentID, std::optional<std::int64_t> highestSeenTournamentChat)>
    GetTournamentDetailsAsync{MessageTypes::GetTournamentDetails};

/// Whether the player may have one more private tournament.
inline constexpr Request<bool(Auth)> CanCreateTournamentAsync{MessageTypes::CanCreateTournament};

/// The lowest entry fee, in coins, for a tournament of this pace.
inline constexpr Request<int(bool realTime)> OpenTournamentsStatusAsync{MessageTypes::OpenTournamentsStatus};

/// The result is the tournament's id. The fee travels in the settings, so `entryFeeAndExtraCoinsBackcompat` stays
/// absent.
inline constexpr Request<int(Auth, std::vector<PlayerIDType> players, GameStartSettings, TournamentType, int teamSize,
                             int teamsPerGame, int numberOfRoundsOrNumberOfTeams, bool canForwardInvites,
                             int roundRobinGamesAtOnce, bool isOpenTournament,
                             std::optional<std::string> entryFeeAndExtraCoinsBackcompat, TimeSpan startIn)>
    CreateTournamentAsync{MessageTypes::CreateTournament};

inline constexpr Request<void(Auth, int tournamentID)> DeleteTournamentAsync{MessageTypes::DeleteTournament};

inline constexpr Request<void(Auth, int tournamentID, TeamIDType, bool useMods)> JoinTournamentAsync{
    MessageTypes::JoinTournament};

inline constexpr Request<void(Auth, int tournamentID)> DeclineTournamentAsync{MessageTypes::DeclineTournament};

inline constexpr Request<void(Auth, int tournamentID, std::vector<PlayerIDType> targetPlayerIDs)>
    InvitePlayerToTournamentAsync{MessageTypes::InvitePlayerToTournament};

inline constexpr Request<void(Auth, int tournamentID, bool useMods)> StartTournamentAsync{
    MessageTypes::StartTournament};

/// The result holds the messages after `highestKnownID`.
inline constexpr Request<std::optional<std::vector<GameMessage>>(Auth, int tournamentID, std::string message,
                                                                 std::int64_t highestKnownID)>
    SendTournamentChatAsync{MessageTypes::SendTournamentChat};

inline constexpr Request<std::optional<std::vector<GameMessage>>(Auth authOpt, int tournamentID,
                                                                 std::int64_t highestKnownID, int limit)>
    GetTournamentChatAsync{MessageTypes::GetTournamentChat};

}  // namespace quorvel::Message
