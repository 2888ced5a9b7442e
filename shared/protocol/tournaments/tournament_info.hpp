/*
 * Carries the summary of one tournament, whose stored members all pass through the one Fields
 * template under their own names. The coin terms, the creator and the reader's own state are
 * optionals, so their absence is distinct from a zero value. The bracket size and the spaces left
 * are not stored: they are worked out on demand from the rounds, the team sizes and the accepted
 * players.
 */
#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/tournaments/tournament_coin_structure.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"

namespace quorvel {

class BinaryIO;

/// One tournament as a list shows it.
struct TournamentInfo {
    TimeSpan AutoBoot;
    bool ChatWaiting = false;
    std::optional<TournamentCoinStructure> CoinStructureOpt;
    std::optional<PlayerIDType> CreatedBy;
    std::optional<PlayerInfo2> CreatedByInfoOpt;
    TimeSpan DirectBoot;
    GameFogLevel FogLevel = GameFogLevel::Foggy;
    bool IsOpen = false;
    MapIDType MapID;
    int MapRev = 0;
    std::string Name;
    int NumPlayersAccepted = 0;
    int NumRounds = 0;
    std::optional<TournamentPlayerState> PlayerState;  ///< The reader's, when taking part.
    bool RealTime = false;
    std::optional<DateTime> RTStartDate;
    GameInfoSettings Settings;
    TournamentState State{};
    int TeamSize = 0;
    // Must hold a value before DESESize or DESESpacesLeft is called, since both depend on
    // unwrapping it.
    std::optional<int> TeamsPerGame;
    int TournamentID = 0;
    TournamentType Type{};

    // Terms alone are not enough: a structure with an entry fee of 50 and empty Prizes still gives
    // false.
    bool IsCoin() const { return CoinStructureOpt && !CoinStructureOpt->Prizes.empty(); }
    /// How many players fill the bracket of an elimination tournament, and how many it still lacks.
    int DESESize() const;
    int DESESpacesLeft() const;

    std::string ToString() const;
    // A member that is not listed here never reaches io, so a new one needs its own line.
    void Fields(auto& io) {
        io("AutoBoot", AutoBoot);
        io("ChatWaiting", ChatWaiting);
        io("CoinStructureOpt", CoinStructureOpt);
        io("CreatedBy", CreatedBy);
        io("CreatedByInfoOpt", CreatedByInfoOpt);
        io("DirectBoot", DirectBoot);
        io("FogLevel", FogLevel);
        io("IsOpen", IsOpen);
        io("MapID", MapID);
        io("MapRev", MapRev);
        io("Name", Name);
        io("NumPlayersAccepted", NumPlayersAccepted);
        io("NumRounds", NumRounds);
        io("PlayerState", PlayerState);
        io("RealTime", RealTime);
        io("RTStartDate", RTStartDate);
        io("Settings", Settings);
        io("State", State);
        io("TeamSize", TeamSize);
        io("TeamsPerGame", TeamsPerGame);
        io("TournamentID", TournamentID);
        io("Type", Type);
    }
};

}  // namespace quorvel
