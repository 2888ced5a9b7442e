#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/idle/level_builder.hpp"

namespace quorvel::test {

struct IdleLevelRun {
    bool Won = false;
    double SimulatedSeconds = 0;
    double WallSeconds = 0;
    /// The first problem that a health check found, when one did.
    std::optional<std::string> Health;
};

/// Plays a level with the automatic player, a pass after every step of `stepSeconds`, until every territory is owned
/// or `limitSeconds` of play have passed. The session is checked every simulated hour.
IdleLevelRun PlayToTheEnd(const BuiltIdleLevel& level, KelvPlayer& player, std::uint64_t seed, double stepSeconds,
                          double limitSeconds);

/// The session's player takes every territory it can, each paid for with the armies it costs, until `untaken` are
/// left, as a player who went on with the level on another device did.
void TakeAllBut(KelvSession& session, std::size_t untaken);

}  // namespace quorvel::test
