#include "shared/protocol/games/lobby_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void CreateGameReturn::Fields(BinaryIO& io) {
    io(GameID, VacationEnded);
}

void GameInviteCode::Fields(BinaryIO& io) {
    io(Code, CreatedDate, GameID, MaxPlayers, PlayerID);
}

void AcceptOpenSeatReturn::Fields(BinaryIO& io) {
    io(EndedVacation, RedirectedToGame);
}

}  // namespace quorvel
