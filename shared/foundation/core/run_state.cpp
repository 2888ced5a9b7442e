#include "shared/foundation/core/run_state.hpp"

#include <vector>

namespace quorvel {
namespace {

std::vector<void (*)()>& CleanUps() {
    static std::vector<void (*)()> cleanUps;
    return cleanUps;
}

}  // namespace

void EndRun() {
    // A state's destructor may bring another into being, so the list can grow meanwhile.
    while (!CleanUps().empty()) {
        const auto cleanUp = CleanUps().back();
        CleanUps().pop_back();
        cleanUp();
    }
}

void AtEndOfRun(void (*cleanUp)()) {
    CleanUps().push_back(cleanUp);
}

}  // namespace quorvel
