/*
 * Starts the client's basic services in a fixed order and points the client at a deployment. Init
 * stores the given settings, and InitConfiguration reads them back from there, so a later call on
 * its own uses whatever settings are stored by then.
 */
#include "client/platform/platform_services.hpp"

#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/downloads.hpp"
#include "client/platform/network/messaging.hpp"
#include "client/platform/scheduling/timer.hpp"
#include "client/platform/settings/dev_configuration.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel::PlatformServices {
namespace {

Platform PlatformOf(const PlatformProfile& profile) {
    switch (profile.System) {
        case TargetSystem::Android: return profile.IsKelv ? Platform::IdleAndroid : Platform::VantorAndroid;
        case TargetSystem::IOS: return profile.IsKelv ? Platform::IdleIOS : Platform::VantorIOS;
        // Leaves the switch for the return below, where IsKelv makes no difference.
        case TargetSystem::Desktop: break;
    }
    return Platform::VantorStandalone;
}

}  // namespace

void Init(Options options) {
    // Comes first because the log's path on the next line is built from this directory.
    LocalStorage::SetDataDirectory(options.DataDirectory);
    Logging::Init({.FileOpt = LocalStorage::DataDirectory() / "quorvel.log", .Terminal = options.LogToTerminal});
    // Must precede InitConfiguration, which takes no arguments and reads the settings from here.
    Deployment() = std::move(options.Settings);
    InitConfiguration();
    ZkUtility::SetClientPlatform(PlatformOf(App().Profile));
    Threading::Init();
    Timer::Init();
    Messaging::Init();
    MessageExtrasVM::Init();
    // App() is looked up each time the handler runs, so nothing of the app state is captured.
    MessageExtrasVM::Get().ClanLeftOpt = [] { App().ClanLeft.Raise(); };
    Downloads::Init();
    LocalStorage::Init();
    ServerTimeVM::Init();
    ErrorHandler::Init();
}

void InitConfiguration() {
    const DeploymentSettings& settings = Deployment();
    ZkUtility::SetWebSiteRoot(settings.WebSite);
    ZkUtility::SetWikiRoot(settings.Wiki);
    if (settings.Developer.Enabled) {
        // Developer mode takes its configuration from here instead of the server addresses below;
        // the web site and wiki roots are set either way.
        DevConfiguration::Init();
        return;
    }
    ConfigurationVM::Init({.HttpRoot = settings.Server,
                           .DynamicCDNHttpRoot = settings.DynamicFiles,
                           .StaticCDNHttpRoot = settings.StaticFiles,
                           .LBCookieName = settings.LBCookieName});
}

}  // namespace quorvel::PlatformServices
