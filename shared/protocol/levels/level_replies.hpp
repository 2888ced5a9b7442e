#pragma once

#include <optional>

#include "shared/protocol/levels/level_results.hpp"
#include "shared/protocol/progress/toasts.hpp"

namespace quorvel {

class BinaryIO;

/// The player's progress through the single-player levels.
struct GetSPEDataReturn {
    std::optional<quorvel::SPEData> SPEData;
    std::optional<quorvel::Toasts> Toasts;

    void Fields(auto& io) {
        io("SPEData", SPEData);
        io("Toasts", Toasts);
    }
};

}  // namespace quorvel
