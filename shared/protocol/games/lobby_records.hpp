/*
 * Carries the answers about creating a game, inviting players by code and taking an open seat.
 * Each record passes its members by name to an io object through Fields. Optional game IDs tell
 * "no game" apart from a real ID.
 */
#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;

struct CreateGameReturn {
    GameIDType GameID;
    bool VacationEnded = false;

    void Fields(auto& io) {
        io("GameID", GameID);
        io("VacationEnded", VacationEnded);
    }
};

struct GameInviteCode {
    std::string Code;
    DateTime CreatedDate;
    std::optional<GameIDType> GameID;  ///< Absent until the code's game has been created.
    int MaxPlayers = 0;
    PlayerIDType PlayerID;

    void Fields(auto& io) {
        io("Code", Code);
        io("CreatedDate", CreatedDate);
        io("GameID", GameID);
        io("MaxPlayers", MaxPlayers);
        io("PlayerID", PlayerID);
    }
};

struct AcceptOpenSeatReturn {
    bool EndedVacation = false;
    // Check this before opening the game that was asked for, since a value here names a different
    // one.
    std::optional<GameIDType> RedirectedToGame;  ///< Where the server put the player instead.

    void Fields(auto& io) {
        io("EndedVacation", EndedVacation);
        io("RedirectedToGame", RedirectedToGame);
    }
};

}  // namespace quorvel
