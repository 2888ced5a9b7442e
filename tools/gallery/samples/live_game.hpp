#pragma once

#include <utility>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {
class Live;
namespace test {
class TestApp;
}
}  // namespace quorvel

/// What the samples of an open game share: the screen, its opening, a border of the player's, a click on the drawn map.
namespace quorvel::gallery {

Live& Screen(test::TestApp& game);

/// One of the player's territories and a neighbour that is not the player's.
std::pair<TerritoryIDType, TerritoryIDType> Front(Live& live);

/// Waits until the level that was started can be played: loaded, past the balloon that a level which explains itself
/// opens with, and the camera arrived at the player's territories.
void WaitUntilPlayable(test::TestApp& game);

/// Plays a turn of five armies deployed on the player's front, without attacks, and waits for the next turn.
void PlayADeploymentTurn(test::TestApp& game);

/// A click in the middle of a territory on the drawn map.
void ClickOn(test::TestApp& game, TerritoryIDType id);

}  // namespace quorvel::gallery
