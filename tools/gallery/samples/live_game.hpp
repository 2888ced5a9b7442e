#pragma once

#include <utility>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {
class Live;
namespace test {
class TestApp;
}
}  // namespace quorvel

/// What the samples of an open game share: the screen, a border of the player's, a click on the drawn map.
namespace quorvel::gallery {

Live& Screen(test::TestApp& game);

/// One of the player's territories and a neighbour that is not the player's.
std::pair<TerritoryIDType, TerritoryIDType> Front(Live& live);

/// A click in the middle of a territory on the drawn map.
void ClickOn(test::TestApp& game, TerritoryIDType id);

}  // namespace quorvel::gallery
