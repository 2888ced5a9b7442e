/*
 * Throws assertion failures, first copying the message into a string.
 */
#include "shared/foundation/core/assert.hpp"

#include <string>

namespace quorvel::Assert {

void Fail(std::string_view message) {
    throw AssertFailedException(std::string(message));
}

}  // namespace quorvel::Assert
