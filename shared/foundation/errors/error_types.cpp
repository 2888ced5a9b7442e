#include "shared/foundation/errors/error_types.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace quorvel {
namespace {

using NamedError = std::pair<ErrorTypes, std::string_view>;

constexpr NamedError kNames[] = {
#define ERROR_TYPE(name, number) {ErrorTypes::name, #name},
#include "shared/foundation/errors/error_types.inc"
#undef ERROR_TYPE
};

}  // namespace

std::string ToString(ErrorTypes type) {
    const auto* named = std::ranges::find(kNames, type, &NamedError::first);
    return named != std::end(kNames) ? std::string(named->second) : std::to_string(static_cast<int>(type));
}

}  // namespace quorvel
