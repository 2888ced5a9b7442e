#pragma once

#include <functional>

#include "shared/foundation/errors/server_exception.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"

namespace quorvel {

class Mod;

/// What single-player games need of the application around them.
namespace SPEVM {

struct Hooks {
    /// Opens the game's screen.
    std::function<void(StackRef, LocalGamePtr)> LaunchGame;
    /// May show an advert before a level, and says whether it did.
    std::function<void(std::function<void(bool shown)>)> LaunchAdvertOpt;
    /// Tells the player why a game could not be made. Without it the error is raised.
    std::function<void(StackRef, const ServerException&)> HandleCreateGameErrorOpt;
    /// Whether the device holds orders that are being built for the game.
    std::function<bool(GameIDType)> HasOrdersInLocalStorageOpt;
    /// Gets each mod in development whose code has just been fetched.
    std::function<void(const Mod&)> SubscribeToDevModUpdatesOpt;
};

/// Also lets local games know who is signed in.
void Init(Hooks hooks);
const Hooks& Installed();

}  // namespace SPEVM
}  // namespace quorvel
