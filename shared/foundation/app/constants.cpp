#include "shared/foundation/app/constants.hpp"

#include <utility>

namespace quorvel::Constants {
namespace {

std::string& StoredDomain() {
    static std::string domain = "quorvel.example";
    return domain;
}

}  // namespace

const std::string& Domain() {
    return StoredDomain();
}

void SetDomain(std::string domain) {
    StoredDomain() = std::move(domain);
}

}  // namespace quorvel::Constants
