#include "shared/foundation/core/breadcrumb.hpp"

namespace quorvel::Breadcrumb {
namespace {

// Each thread keeps its own last step: the turn's authority announces steps on the server's workers while the main
// thread announces its own, and a report names the step of the thread that failed.
thread_local std::string t_step = "none";

}  // namespace

void Set(std::string_view step) {
    t_step = step;
}

const std::string& Get() {
    return t_step;
}

}  // namespace quorvel::Breadcrumb
