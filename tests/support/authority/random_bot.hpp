#pragma once

#include "shared/ai/bot_factory.hpp"

namespace quorvel::test {

/// Plays every kind of order and card, at random but within the rules, and with just enough purpose to end a game.
std::unique_ptr<ISendrakAI> MakeRandomBot();

}  // namespace quorvel::test
