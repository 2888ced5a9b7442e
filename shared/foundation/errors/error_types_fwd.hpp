#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

/// What went wrong in a server call, declared without its values: a header that only passes an error on needs no
/// more, and its includers are not rebuilt when an error is added. `error_types.hpp` names the values.
enum class ErrorTypes : std::int32_t;

/// The error's name, or its number when it has none.
std::string ToString(ErrorTypes type);

}  // namespace quorvel
