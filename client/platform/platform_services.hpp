#pragma once

#include <filesystem>

#include "shared/viewmodels/session/deployment.hpp"

/// The first half of start-up: what everything else relies on. It all lasts until `EndRun`.
namespace quorvel::PlatformServices {

struct Options {
    DeploymentSettings Settings;
    std::filesystem::path DataDirectory;  ///< Empty for the usual place.
    bool LogToTerminal = false;
};

/// Starts the log, the configuration, threads, timers, the transport, downloads, storage and error reports. Choose
/// `App().Profile` and make the stage first.
void Init(Options options);

/// Points the client at the deployment's server, which signs the player out.
void InitConfiguration();

}  // namespace quorvel::PlatformServices
