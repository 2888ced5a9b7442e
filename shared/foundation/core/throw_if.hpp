#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel::SharedUtility {

/// For a refusal that a player can cause, where an assertion is for a fault of the program.
inline void ThrowIfNot(bool condition, std::string_view message) {
    if (!condition) {
        throw std::runtime_error(std::string(message));
    }
}

}  // namespace quorvel::SharedUtility
