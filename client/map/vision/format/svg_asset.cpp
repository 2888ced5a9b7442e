#include "client/map/vision/format/svg_asset.hpp"

#include <fmt/format.h>

#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel {

bool IsMapObjectID(std::string_view id) {
    return id.starts_with(kTerritoryPrefix) || id.starts_with(kBonusLinkPrefix);
}

std::optional<TerritoryIDType> TerritoryOfObjectID(std::string_view id) {
    if (!id.starts_with(kTerritoryPrefix)) {
        return std::nullopt;
    }
    return TerritoryIDType(SharedUtility::ParseInt(id.substr(kTerritoryPrefix.size())));
}

std::optional<std::string> BonusLinkOfObjectID(std::string_view id) {
    if (!id.starts_with(kBonusLinkPrefix)) {
        return std::nullopt;
    }
    return std::string(id.substr(kBonusLinkPrefix.size()));
}

bool SVGObject::UsesVertex(int index) const {
    const auto within = [index](int start, int count) { return index >= start && index - start < count; };
    return within(fillVertexStart, fillVertexCount) || within(strokeVertexStart, strokeVertexCount);
}

std::string SVGObject::ToString() const {
    return fmt::format("ID={} submesh={} center=({}, {}) size=({}, {}) fill={}/{} stroke={}/{} triangles={}/{}", ID,
                       Submesh, center.x, center.y, size.x, size.y, fillVertexStart, fillVertexCount, strokeVertexStart,
                       strokeVertexCount, TrianglesStart, TrianglesCount);
}

}  // namespace quorvel
