/*
 * Holds the domain in run state and hands out a reference to it, so a caller that needs a lasting
 * value should copy it.
 */
#include "shared/foundation/app/constants.hpp"

#include <utility>

#include "shared/foundation/core/run_state.hpp"

namespace quorvel::Constants {
namespace {

struct Site {
    std::string Domain = "quorvel.example";
};

}  // namespace

const std::string& Domain() {
    return RunState<Site>().Domain;
}

void SetDomain(std::string domain) {
    RunState<Site>().Domain = std::move(domain);
}

}  // namespace quorvel::Constants
