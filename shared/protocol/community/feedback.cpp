#include "shared/protocol/community/feedback.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

std::string Tags::ModTag(ModIDType mod) {
    return fmt::format("{}_{}", ModPrefix, mod);
}

std::string Tags::MapFamilyTag(MapFamilyIDType family) {
    return fmt::format("{}_{}", MapFamilyPrefix, family);
}

}  // namespace quorvel
