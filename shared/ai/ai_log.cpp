#include "shared/ai/ai_log.hpp"

#include "shared/foundation/core/run_state.hpp"

namespace quorvel::AILog {
namespace {

struct State {
    Capture CaptureLog;
};

}  // namespace

void SetCaptureLog(Capture capture) {
    RunState<State>().CaptureLog = std::move(capture);
}

Capture CurrentCapture() {
    return RunState<State>().CaptureLog;
}

bool IsCapturing() {
    return RunState<State>().CaptureLog != nullptr;
}

void Log(std::string_view area, std::string_view message) {
    if (IsCapturing()) {
        RunState<State>().CaptureLog(area, message);
    }
}

}  // namespace quorvel::AILog
