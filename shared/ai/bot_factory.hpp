#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared/ai/bot.hpp"
#include "shared/model/templates/bot.hpp"

// The bots that can hold an AI seat, each in a folder of its own and behind `ISendrakAI`:
//   first_production_bot/  `Prod1`        Prod1_0: simple and easily beaten, for the first levels
//   production/            `Prod`         Prod2_0 and Prod2_0Random: the usual opponent, a fixed sequence of stages
//   search_bot/            `Veduridevev`  tasks over its own picture of the map, put in order by a scheduler
//   flow_bot/              `Malvik`       rates moves by income per army and matches attackers to targets by flow
// What they share (searches over the map, picking, the order book) is in common/.
namespace quorvel {

struct LatestGameInfo;

/// Makes a fresh bot for each decision.
using BotMaker = std::function<std::unique_ptr<ISendrakAI>()>;

namespace BotFactory {

/// The bots that there are, in the order in which lists show them.
std::vector<Bot> All();
/// Throws for a value that names no bot.
std::unique_ptr<ISendrakAI> Construct(Bot bot);
/// What a player choosing an opponent reads: the bots' own names are versions that mean nothing to a player.
std::string ChoiceName(Bot bot);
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
