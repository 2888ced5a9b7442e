/*
 * Gives ResourcesVM its two functions, one that reads a packaged file and one that lists the
 * built-in maps. The package is shared between the stored function and the reads still queued, so
 * each read keeps it alive.
 */
#include "client/platform/resources/resources_zk.hpp"

#include <memory>

#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel::ResourcesZk {
namespace {

void TryGetBinary(std::shared_ptr<const ResourcePackage> package, StackRef stack, const std::string& path,
                  ResourcesVM::Continuation cont) {
    const std::string label = "Resources " + path;
    WaitDialogVM::Start(stack, "Reading resource...", {.MessageForLog = label});
    // Captures by copy, since the path, the label and the stack are used after this function has
    // returned.
    ThreadingVM::RunOnUIThread([=] {
        const auto read = [&] {
            // The inner function closes the wait dialog as it returns, before cont runs, and also
            // when TryRead throws.
            const LambdaDisposal stopWaiting([&] { WaitDialogVM::Stop(stack, label); });
            return package->TryRead(path);
        };
        cont(read());
    });
}

}  // namespace

void Init(ResourcePackage package, std::function<bool()> isIdleModeOpt) {
    // The mode is asked for at each call, not once here; without a function to ask, it counts as
    // not idle.
    ResourcesVM::Init({
        .TryGetBinary = std::bind_front(TryGetBinary, std::make_shared<const ResourcePackage>(std::move(package))),
        .MapAndVisionsInResources = [=] { return MapAndVisionsInResources(isIdleModeOpt && isIdleModeOpt()); },
    });
}

std::vector<MapIDType> MapAndVisionsInResources(bool isIdleMode) {
    using namespace MapConstants;
    if (isIdleMode) {
        return {KelvCachedMaps().begin(), KelvCachedMaps().end()};
    }
    std::vector<MapIDType> maps(QuorcCachedMaps().begin(), QuorcCachedMaps().end());
    // These are packaged too, so that every built-in template starts offline.
    maps.insert(maps.end(), {EuropeMapID, DoubleEarthMapID, SmallEarthMapID});
    return maps;
}

}  // namespace quorvel::ResourcesZk
