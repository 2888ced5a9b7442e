#pragma once

#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel::server {

/// The territories that an uploaded drawing names, in the order in which it draws them.
struct UploadedSvg {
    std::vector<TerritoryIDType> Territories;
};

/// What a designer's SVG must be before it is kept: a document that parses, no larger than the largest map, measured
/// in pixels, with at most 4,000 territories that are shapes with distinct positive ids ("Territory_12"). Throws
/// `ServerException` with the error that the designer is shown.
UploadedSvg CheckUploadedSvg(std::string_view svg);

}  // namespace quorvel::server
