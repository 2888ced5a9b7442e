/*
 * Passes a line printed by a mod to the current host's handler, and drops it when no handler is
 * set.
 */
#include "shared/server/local/local_host.hpp"

#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

LocalHost& LocalHost::Current() {
    return RunState<LocalHost>();
}

void LocalHost::ModLogHandler(ModIDType modID, const std::string& line) {
    if (const ModLinePrinted& handler = Current().ModLogHandlerOpt) {
        handler(modID, line);
    }
}

}  // namespace quorvel
