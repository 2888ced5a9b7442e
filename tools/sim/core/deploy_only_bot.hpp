#pragma once

#include "shared/ai/bot_factory.hpp"

namespace quorvel::sim {

/// The weakest opponent that still plays: it picks in the standing's order, deploys its whole income and never
/// moves. A bot that cannot beat it does not play at all.
std::unique_ptr<ISendrakAI> MakeDeployOnlyBot();

}  // namespace quorvel::sim
