#include "shared/protocol/games/list_filters.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/enum_names.hpp"

namespace quorvel {

void MyGamesFilters::Fields(BinaryIO& io) {
    io(Filter, NumberPerPage, Sort);
}

std::string MyGamesFilters::ToString() const {
    return fmt::format("Filter={}, Sort={}, NumberPerPage={}", EnumName(Filter), EnumName(Sort), NumberPerPage);
}

void MyTournamentsFilter::Fields(BinaryIO& io) {
    io(Filter, NumberPerPage, Sort);
}

}  // namespace quorvel
