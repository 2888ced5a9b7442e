#include "shared/foundation/core/breadcrumb.hpp"

#include "shared/foundation/core/run_state.hpp"

namespace quorvel::Breadcrumb {
namespace {

struct State {
    std::string Step = "none";
};

}  // namespace

void Set(std::string_view step) {
    RunState<State>().Step = step;
}

const std::string& Get() {
    return RunState<State>().Step;
}

}  // namespace quorvel::Breadcrumb
