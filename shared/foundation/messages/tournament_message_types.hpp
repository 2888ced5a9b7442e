#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the tournaments. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetMyTournaments{86};
inline constexpr MessageType CanCreateTournament{87};
inline constexpr MessageType OpenTournamentsStatus{88};
inline constexpr MessageType CreateTournament{89};
inline constexpr MessageType GetOpenTournaments{90};
inline constexpr MessageType DeleteTournament{91};
inline constexpr MessageType JoinTournament{92};
inline constexpr MessageType SendTournamentChat{93};
inline constexpr MessageType GetTournamentChat{94};
inline constexpr MessageType DeclineTournament{95};
inline constexpr MessageType InvitePlayerToTournament{96};
inline constexpr MessageType StartTournament{97};
inline constexpr MessageType CheckStartTournament{98};
inline constexpr MessageType GetTournamentDetails{99};

inline constexpr auto kTournamentTypes =
    ListMessageTypes<GetMyTournaments, CanCreateTournament, OpenTournamentsStatus, CreateTournament, GetOpenTournaments,
                     DeleteTournament, JoinTournament, SendTournamentChat, GetTournamentChat, DeclineTournament,
                     InvitePlayerToTournament, StartTournament, CheckStartTournament, GetTournamentDetails>();

}  // namespace quorvel::MessageTypes
