#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

void MapRenderVM::LoadMap(std::shared_ptr<const MapDetails> map, MapLoadOptions options) {
    BeginLoad(std::move(map), std::move(options));

    const MapLoadOptions::Retry endGetVision =
        _lifetime.Bind([this](VisionPtr vision) { EndGetVision(std::move(vision)); });
    auto arrived = [endGetVision, self = _lifetime.Token(), this, stack = Stack,
                    leavesWaitOpen = _options.ContinueWaitDialogWith.has_value()](VisionPtr vision) {
        if (leavesWaitOpen && (!self.Alive() || _isDisposed)) {
            // Whoever was to stop it will not be called any more.
            WaitDialogVM::Stop(stack, "MapRenderVM");
        }
        endGetVision(std::move(vision));
    };
    auto failed = _lifetime.Bind([this, endGetVision](const ServerException& error) {
        LoggingVM::Log("MapRenderVM", "Vision failed to download.  error={} extra={}", ToString(error.ErrorType),
                       error.ExtraInfo.value_or(""));
        if (!_options.LoadFailedOpt) {
            throw error;
        }
        std::function(_options.LoadFailedOpt)(error, endGetVision);
    });
    VisionCacheManager::TryGetVision(Stack, _map, _options.ContinueWaitDialogWith, std::move(arrived),
                                     std::move(failed));
}

}  // namespace quorvel
