#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// What developers and test harnesses can do to the network, besides the debug words.
struct NetworkSwitches {
    /// Every request and download fails.
    bool InternetDisabled = false;
    /// Sends every message to this server instance.
    std::optional<std::string> ForceLBFlagOpt;
    /// Runs once, when the socket is next dropped for a missed heartbeat.
    Action ReportNextSocketDisconnect;

    static NetworkSwitches& Get() { return RunState<NetworkSwitches>(); }
};

}  // namespace quorvel
