#pragma once

#include <functional>
#include <memory>

#include "shared/ai/bot.hpp"
#include "shared/model/templates/bot.hpp"

namespace quorvel {

struct LatestGameInfo;

/// Makes a fresh bot for each decision.
using BotMaker = std::function<std::unique_ptr<ISendrakAI>()>;

namespace BotFactory {

/// The bots that there are, in the order in which lists show them.
std::vector<Bot> All();
/// Throws for a value that names no bot.
std::unique_ptr<ISendrakAI> Construct(Bot bot);
BotMaker MakerOf(Bot bot);

/// Gathers what the player knows. The game must be linked to its settings and map, and the arguments must outlive
/// the view.
BotView CreateView(PlayerIDType playerID, const GameZk& game, const LatestGameInfo& latest,
                   const GameStanding* distributionStanding, Stopwatch timer = {},
                   std::span<const std::string> directives = {});
BotView CreateView(PlayerIDType, const GameZk&, LatestGameInfo&&, const GameStanding*, Stopwatch = {},
                   std::span<const std::string> = {}) = delete;

}  // namespace BotFactory
}  // namespace quorvel
