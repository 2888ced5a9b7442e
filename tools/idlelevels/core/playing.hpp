#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_opponent.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::idlelevels {

struct PlayedLevel {
    /// The player owns every territory; in a challenge, one side owns them all.
    bool Ended = false;
    bool Won = false;
    double SimulatedSeconds = 0;
    double WallSeconds = 0;
    /// In a challenge, the most territories that the opponents held at once.
    std::size_t OpponentsHeld = 0;
    /// What the first health check that failed found.
    std::optional<std::string> Health;
};

struct PlayOptions {
    /// Seconds of play between two passes of the automatic player.
    double StepSeconds = 60;
    /// Play stops here, won or not.
    double LimitSeconds = 86400;
    std::uint64_t Seed = 1;
};

/// Plays a level with the automatic player and a new lasting player, faster than real time, checking the session's
/// health every simulated hour and at the end.
PlayedLevel PlayLevel(std::shared_ptr<const KelvLevel> level, std::shared_ptr<const MapDetails> map,
                      const PlayOptions& options);

/// Plays a challenge: the player against its opponents, each tick as long as the challenge's tick speed says, until
/// one side owns the map or `maxTicks` have run, checking its health every hundred ticks and at the end.
PlayedLevel PlayChallenge(int challengeID, std::shared_ptr<const KelvLevel> level,
                          std::shared_ptr<const MapDetails> map, const std::vector<KelvOpponent>& opponents,
                          std::uint64_t seed, int maxTicks = 5000);

/// A step that gives about twenty thousand passes over a level of the given length.
double StepFor(double estimateSeconds);

}  // namespace quorvel::idlelevels

namespace quorvel::idlelevels {

/// The estimate of a level that the catalogue knows, in seconds.
double EstimateSeconds(int levelID);
/// How long the automatic player should take: a little under the estimate, and for the levels with an ore goal a
/// little under the goal when that is shorter.
double TargetSeconds(int levelID);

}  // namespace quorvel::idlelevels
