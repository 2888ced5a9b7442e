/*
 * Fixes the XML attribute order of MyGamesFilters, with NumPerPage first and Sort last, and prints
 * its three values as text, the enums by name.
 */
#include "shared/protocol/games/list_filters.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/xml/xml_fields.hpp"

namespace quorvel {

const XmlAttributeOrder& MyGamesFilters::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"NumPerPage"}, .Last = {"Sort"}};
    return order;
}

std::string MyGamesFilters::ToString() const {
    return fmt::format("Filter={}, Sort={}, NumberPerPage={}", EnumName(Filter), EnumName(Sort), NumberPerPage);
}

}  // namespace quorvel
