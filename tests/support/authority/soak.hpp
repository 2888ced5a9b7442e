#pragma once

#include "shared/ai/bot_factory.hpp"
#include "shared/authority/local/server_game_sp.hpp"

namespace quorvel::test {

/// A small game under rules drawn at random, each of which the bot supports.
ServerGameSP StartRandomGame(const ISendrakAI& bot);

/// Plays seeded games under random rules with the bot in every seat. After each turn it checks what every player is
/// shown, and that the turns so far replay to the latest standing. A fault fails the test and names its seed.
/// `QUORVEL_SOAK_GAMES` and `QUORVEL_SOAK_SEED` override the number of games and the first seed.
void Soak(const BotMaker& makeBot, int games);

struct SoakCounts {
    int Games = 0;
    int Turns = 0;
    int Ended = 0;
    int Failures = 0;
};

/// Puts the mods that come with the game in the device's mod cache, under the ids that `SoakEverySetting` gives them.
/// Running them needs the mod host.
void LoadOurMods();

/// Like `Soak`, under anything a player can set: a built-in template on its own map with its rules changed, or random
/// rules on a generated map, some with our mods; two to six seats, each game's bot drawn from all of them. Each game
/// is also saved, loaded again and replayed from its record, turn by turn. A failure names its seed, which
/// `firstSeed` plays again.
SoakCounts SoakEverySetting(int games, int firstSeed = 1);

}  // namespace quorvel::test
