#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/templates/bot.hpp"

namespace quorvel {
class ServerGame;
}

/// Finds a line of play that wins a level against the AIs that the game gives it, for one seed of the dice.
///
/// A beam search over copies of the game: each turn, every kept line is continued by the orders that bots in the
/// player's seat give under chances of their own, and by a few plans of our own built on them (hunting the nearest
/// enemy commander or boss with the biggest stack, or two commanders with the two biggest, striking a commander that
/// a stack can kill at once, keeping the commander at home), and the AIs answer each as they would in play. The
/// continuations are scored by how near the side of the player stands to winning, and the best few are kept. The
/// game's own chance is carried along with each copy, so a line found is a script that wins again when played from a
/// fresh start with the same seed.
namespace quorvel::sim {

struct SearchSettings {
    TemplateIDType Template;
    /// Of the game's dice, as for a script.
    std::uint64_t Seed = 1;
    /// The lines kept after each turn.
    int Beam = 24;
    /// The chances under which each bot decides, for each kept line.
    int Variations = 4;
    /// Each continuation is also scored by so many further turns of the first bot alone, half and half with its own
    /// score; a look-ahead that wins is a win found.
    int Lookahead = 0;
    /// The search gives up after so many turns.
    int MaxTurns = 60;
    std::vector<Bot> Bots = {Bot::Prod2_0Random, Bot::Prod2_0, Bot::Veduridevev, Bot::Malvik, Bot::Prod1_0};
};

struct SearchOutcome {
    bool Won = false;
    /// Of the winning line, or of the best line when the search gave up.
    int Turns = 0;
    /// One line of orders per turn, in the format of `ScriptedOrders`.
    std::vector<std::string> Script;
    double Seconds = 0;
    /// The turns that were played on copies of the game.
    long long TurnsPlayed = 0;
};

/// Writes a line to `progress` after each turn: the best score, what the best line holds and how long it has taken.
SearchOutcome SearchForWin(const SearchSettings& settings, std::ostream& progress);

/// How near the player's side stands to winning: far above every other score once won, far below once lost.
/// Otherwise enemies eliminated count most, then the shares of income, armies and territories, less a penalty when
/// the commander can be taken next turn.
double LevelScore(const ServerGame& game, PlayerIDType playerID);

struct Replay {
    bool Won = false;
    int Turns = 0;
};

/// Plays the script from a fresh game of the template with that seed, as the tests do.
Replay ReplayScript(TemplateIDType level, std::uint64_t seed, std::span<const std::string> script);

/// The standing after a turn as the player plans the next: each side's income, territories and armies, every
/// commander and boss with its health, what the enemies took and lost since `before` (when given), our territories
/// with their armies and the enemy armies that border each, so that a script can be written a turn at a time.
std::string Standing(const ServerGame& game, PlayerIDType human, const ServerGame* before = nullptr);

/// Plays the script on a fresh game of the template with that seed, writing the standing after each turn: one summary
/// line for every turn, and the whole standing after the last, or after the turn that ends the game.
Replay ShowScript(TemplateIDType level, std::uint64_t seed, std::span<const std::string> script, std::ostream& out);

/// The script as the lines of a C++ array of string views.
std::string ScriptAsCode(std::span<const std::string> script);

}  // namespace quorvel::sim
