#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

class KelvSession;

enum class ModifierBreakdownType : std::int32_t {
    PercentSum,  ///< The parts add up, shown as a percentage.
    Multiplied,  ///< Reductions or chances that combine as 1 - the product of (1 - each).
    RawSum,      ///< The parts add up, shown as a plain number.
};

/// One quantity of the session's human player, with the parts that make it up, for the modifiers dialog.
struct ModifierBreakdown {
    ModifierBreakdownType Type{};
    std::string Description;
    std::vector<std::pair<std::string, double>> Modifiers;  ///< In the order reported; labels may repeat.

    static std::vector<ModifierBreakdown> GetAll(const KelvSession& session);
    std::string SumString() const;
};

}  // namespace quorvel
