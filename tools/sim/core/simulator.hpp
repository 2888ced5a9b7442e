#pragma once

#include <functional>
#include <iosfwd>
#include <optional>

#include "shared/authority/local/server_game_sp.hpp"

namespace quorvel::sim {

/// Who plays the human's seat, from that seat's fogged view, and who plays the AIs'.
struct Contestants {
    BotMaker Human;
    /// Absent: the AIs are played by the bot that the game itself gives them, as players meet it.
    std::optional<BotMaker> Opponent;
    /// Makes that bot of the game's own.
    std::function<BotMaker(Bot)> MakerOf = BotFactory::MakerOf;
};

/// Plays the picks or one turn.
void PlayStep(ServerGameSP& game, const Contestants& contestants);

/// Plays until the game ends or has had so many turns. The clock stands still meanwhile, so that a slow machine does
/// not cut the bots short.
void PlayGame(ServerGameSP& game, const Contestants& contestants, int maxTurns);

/// A fingerprint of the game's latest standing, in hexadecimal.
std::string Digest(const ServerGame& game);

/// The whole program. Returns its exit status.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors,
        const std::function<BotMaker(Bot)>& makerOf = BotFactory::MakerOf);

}  // namespace quorvel::sim
