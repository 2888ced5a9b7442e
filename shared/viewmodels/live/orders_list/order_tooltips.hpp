#pragma once

#include <optional>
#include <string>

namespace quorvel {

class GameLinks;
class GameOrder;

/// What there is to say about an order beyond its line in the list. Plain text.
std::optional<std::string> OrderTooltip(const GameLinks& links, const GameOrder& order);

}  // namespace quorvel
