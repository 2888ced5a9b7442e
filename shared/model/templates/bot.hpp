#pragma once

#include <cstdint>

namespace quorvel {

/// The bots that can play an AI seat.
enum class Bot : std::int32_t {
    Prod1_0 = 0,
    Prod2_0 = 1,
    Prod2_0Random = 2,
    Veduridevev = 3,
    Malvik = 4,
};

}  // namespace quorvel
