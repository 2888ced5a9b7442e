#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

/// What went wrong in a server call. A newer server may send a number that has no name here.
enum class ErrorTypes : std::int32_t {
#define ERROR_TYPE(name, number) name = number,
#include "shared/foundation/errors/error_types.inc"
#undef ERROR_TYPE
};

/// The error's name, or its number when it has none.
std::string ToString(ErrorTypes type);

}  // namespace quorvel
