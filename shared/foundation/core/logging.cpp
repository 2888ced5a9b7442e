/*
 * Passes log lines to one process-wide sink, which `Init` replaces and the end of the run clears.
 */
#include "shared/foundation/core/logging.hpp"

#include <utility>

#include "shared/foundation/core/run_state.hpp"

namespace quorvel::LoggingVM {
namespace {

// Not a RunState, since other threads read it.
Sink sink;

}  // namespace

void Init(Sink log) {
    sink = std::move(log);
    AtEndOfRun([] { sink = nullptr; });
}

bool IsInited() {
    return sink != nullptr;
}

void Log(std::string_view area, std::string_view message) {
    if (sink) {
        sink(area, message);
    }
}

void LogGame(GameIDType gameID, std::string_view message) {
    // Game 7 logs under the area `Game_7`; the area is formatted even while no sink is set.
    Log(fmt::format("Game_{}", gameID), message);
}

}  // namespace quorvel::LoggingVM
