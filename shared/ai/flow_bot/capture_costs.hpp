#pragma once

#include "shared/ai/flow_bot/bonus_analyzer.hpp"

namespace quorvel::Malvik {

/// For each visible territory, the armies that it takes to capture it, or to hold it if it is our side's.
using CaptureCosts = Dictionary<TerritoryIDType, int>;

/// Must be asked before any army is placed: it reckons with what the opponents can see of ours.
CaptureCosts ConstructCaptureCosts(const Seat& seat, const BotMap& map, const BonusAnalyzer& analyzer);

/// This bot prices a capture at the defenders over the kill rate rounded up, not at the game's expected kills: its
/// network pays for a capture in whole armies, and rounded up they kill every defender however the game rounds, with
/// no luck. It is this bot's own count: 2 defenders cost it 4 where the production bot would send 3, and its flows
/// are balanced against that price.
int ArmiesNeededToCapture(const GameSettings& settings, double troops);

}  // namespace quorvel::Malvik
