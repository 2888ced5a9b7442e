#include "shared/viewmodels/session/deployment.hpp"

#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

DeploymentSettings& Deployment() {
    return RunState<DeploymentSettings>();
}

}  // namespace quorvel
