#pragma once

#include <functional>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

/// The level that the server asks some players to play, which teaches them when and how to surrender.
namespace quorvel::SurrenderTutorial {

/// Starts it whenever the signed-in player is due for it. Runs after every sign-in and refresh of the player.
void Check();
/// Whether the tutorial that the player is due for is the one that spans several days.
bool IsMultiDay();
/// Tells the server that the player has finished, then closes the game with `closeGame`.
void Finish(StackRef gameStack, std::function<void()> closeGame);

}  // namespace quorvel::SurrenderTutorial
