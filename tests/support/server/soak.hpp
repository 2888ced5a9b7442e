#pragma once

#include "shared/ai/bot_factory.hpp"
#include "shared/server/local/server_game_sp.hpp"

namespace quorvel::test {

/// A small game under rules drawn at random, each of which the bot supports.
ServerGameSP StartRandomGame(const ISendrakAI& bot);

/// Plays seeded games under random rules with the bot in every seat. After each turn it checks what every player is
/// shown, and that the turns so far replay to the latest standing. A fault fails the test and names its seed.
/// `QUORVEL_SOAK_GAMES` and `QUORVEL_SOAK_SEED` override the number of games and the first seed.
void Soak(const BotMaker& makeBot, int games);

}  // namespace quorvel::test
