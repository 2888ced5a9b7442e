#include "app/wiring/wiring.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/resources/resources_zk.hpp"
#include "client/platform/services/audio.hpp"
#include "client/shell/vm_shared.hpp"
#include "engine/services/files.hpp"
#include "shared/viewmodels/adverts/ad_manager_vm.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/live/session/order_keepers.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"

namespace quorvel::Wiring {

void WireDevice() {
    ResourcesZk::Init();
    Audio::Init(engine::ResourceDirectory() / "Sounds");
    SPEVM::Init({
        .LaunchGame = std::cref(Open::SinglePlayerGame),
        .LaunchAdvertOpt =
            [](std::function<void(bool)> shown) {
                AdManagerVM::Launch(AdLaunchedFrom::SinglePlayerGameStart, AdTypeEnum::Interstitial, std::move(shown));
            },
        // A level left on its first turn is worth resuming only for the orders kept on the device.
        // A level that cannot be made is explained in the words of the create screen.
        .HandleCreateGameErrorOpt = CreateVM::StaticHandleCreateGameError,
        .HasOrdersInLocalStorageOpt = BuildingTurnPersister::HasOrdersInLocalStorage,
        .SubscribeToDevModUpdatesOpt = VMShared::SubscribeToDevModUpdates,
    });
}

}  // namespace quorvel::Wiring
