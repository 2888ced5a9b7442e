#include "shared/protocol/map_design/svg_map_commands.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/map_design/finite_fields.hpp"

namespace quorvel {
namespace {

void Validate(const DrawPath& path) {
    std::ranges::for_each(path.data, RequireFinite);
    std::size_t needed = 0;
    for (const GraphicsPathCommand command : path.commands) {
        needed += ValuesTakenBy(command);
    }
    if (needed > path.data.size()) {
        throw FormatError(fmt::format("A path needs {} numbers but has {}", needed, path.data.size()));
    }
}

bool IsPlausibleSide(int length) {
    return length >= 0 && length <= SvgMapCommands::kLongestSide;
}

}  // namespace

std::size_t ValuesTakenBy(GraphicsPathCommand command) {
    switch (command) {
        case GraphicsPathCommand::MOVE_TO:
        case GraphicsPathCommand::LINE_TO: return 2;
        case GraphicsPathCommand::CURVE_TO: return 4;
        case GraphicsPathCommand::CUBIC_CURVE_TO: return 6;
    }
    throw FormatError(fmt::format("Unknown path command {}", fmt::underlying(command)));
}

void DrawRoundRect::Fields(BinaryIO& io) {
    FiniteFields(io, height, radiusX, radiusY, width, x, y);
}

void DrawRect::Fields(BinaryIO& io) {
    FiniteFields(io, height, width, x, y);
}

void MoveTo::Fields(BinaryIO& io) {
    FiniteFields(io, x, y);
}

void LineTo::Fields(BinaryIO& io) {
    FiniteFields(io, x, y);
}

void DrawCircle::Fields(BinaryIO& io) {
    FiniteFields(io, cx, cy, r);
}

void DrawEllipse::Fields(BinaryIO& io) {
    FiniteFields(io, height, width, x, y);
}

void BeginFill::Fields(BinaryIO& io) {
    FiniteFields(io, alpha);
    io(color);
}

void LineStyle::Fields(BinaryIO& io) {
    io(color);
    FiniteFields(io, miterLimit);
    io(pixelHinting, stroke_linecap);
    FiniteFields(io, stroke_opacity, width);
}

void DrawPath::Fields(BinaryIO& io) {
    io(commands, data, winding);
    if (io.IsReading()) {
        Validate(*this);
    }
}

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

std::optional<std::string> FlattenedSprite::ID() const {
    if (TerritoryID) {
        return fmt::format("Territory_{}", *TerritoryID);
    }
    if (BonusLinkName) {
        return "BonusLink_" + *BonusLinkName;
    }
    return std::nullopt;
}

void SvgMapCommands::Fields(BinaryIO& io) {
    io("Height", Height);
    io("Sprites", Sprites);
    io("VisionRevision", VisionRevision);
    io("Width", Width);
    if (io.IsReading() && !(IsPlausibleSide(Width) && IsPlausibleSide(Height))) {
        throw FormatError(fmt::format("A map cannot measure {} by {}", Width, Height));
    }
}

}  // namespace quorvel
