#include "shared/foundation/errors/error_types.hpp"

#include "shared/foundation/core/enum_names.hpp"

namespace quorvel {

std::string ToString(ErrorTypes type) {
    return EnumName<768>(type);
}

}  // namespace quorvel
