#pragma once

#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel::Veduridevev {

class BotMain;

namespace PicksEvaluator {
/// The most wanted first.
std::vector<TerritoryIDType> GetPicks(BotMain& state);
}  // namespace PicksEvaluator

/// Takes what the bot cannot see to be neutral and untouched since the distribution.
namespace StatelessFogRemover {
void RemoveFogAccordingToPickingState(BotMain& state);
inline void RemoveFog(BotMain& state) {
    RemoveFogAccordingToPickingState(state);
}
}  // namespace StatelessFogRemover

}  // namespace quorvel::Veduridevev
