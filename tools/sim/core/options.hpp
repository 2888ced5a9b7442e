#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/templates/bot.hpp"

namespace quorvel::sim {

struct Options {
    std::optional<TemplateIDType> Template;
    /// Of the first game. Each further game takes the next.
    int Seed = 1;
    int Games = 1;
    Bot HumanBot = Bot::Prod2_0;
    /// Absent: the AI seats are played by the bot that the game gives them.
    std::optional<Bot> Opponent;
    /// The AI seats only deploy (`--opponent DeployOnly`): the yardstick that every bot must beat.
    bool OpponentOnlyDeploys = false;
    int MaxTurns = 1000;
    /// The size of a generated map to play on in place of the template's.
    std::optional<int> Grid;
    /// The seats of a game whose template invites nobody else.
    int Players = 2;
    /// The file that gets each game as it stands when it ends or is stopped.
    std::optional<std::string> Save;
    /// The file of a game to play on, in place of a new game of the template.
    std::optional<std::string> Resume;
    /// The folders of mods in development that the games use.
    std::vector<std::string> Mods;
    /// Searches for a winning script with a beam of this width, in place of playing bots' games.
    std::optional<int> SearchBeam;
    /// The chances under which each bot decides in a search, for each line kept.
    int SearchVariations = 4;
    /// A file of a script, one turn to a line, to play on the seed while showing the standing after each turn.
    std::optional<std::string> Play;
    /// The turns that a search looks ahead to score each continuation.
    int SearchLookahead = 0;
};

/// Throws a `UserConsumeableException` that says what is wrong.
Options ParseOptions(std::span<const std::string> arguments);

/// Lists every option.
std::string Usage();

}  // namespace quorvel::sim
