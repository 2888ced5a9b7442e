#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/foundation/core/ids.hpp"

// A map's drawing as flat lists of vector commands: the form that tessellation starts from. Coordinates are SVG units
// with y down. Widths, heights and radii can be negative. Reading refuses numbers that are not finite.

namespace quorvel {

class BinaryIO;

enum class CapsStyle : std::uint8_t { ROUND = 1, SQUARE = 2, NONE = 3 };
enum class GraphicsPathWinding : std::uint8_t { EVEN_ODD = 1, NON_ZERO = 2 };
/// `CURVE_TO` is quadratic.
enum class GraphicsPathCommand : std::uint8_t { MOVE_TO = 1, LINE_TO = 2, CURVE_TO = 3, CUBIC_CURVE_TO = 4 };

/// How many of a path's numbers the command takes: x and y of each control point, then those of the end point.
std::size_t ValuesTakenBy(GraphicsPathCommand command);

struct DrawRoundRect {
    static constexpr std::uint8_t kToken = 1;

    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float radiusX = 0;
    float radiusY = 0;

    void Fields(BinaryIO& io);
    bool operator==(const DrawRoundRect&) const = default;
};

struct DrawRect {
    static constexpr std::uint8_t kToken = 2;

    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    void Fields(BinaryIO& io);
    bool operator==(const DrawRect&) const = default;
};

struct EndFill {
    static constexpr std::uint8_t kToken = 3;

    void Fields(BinaryIO&) {}
    bool operator==(const EndFill&) const = default;
};

struct MoveTo {
    static constexpr std::uint8_t kToken = 4;

    float x = 0;
    float y = 0;

    void Fields(BinaryIO& io);
    bool operator==(const MoveTo&) const = default;
};

struct LineTo {
    static constexpr std::uint8_t kToken = 5;

    float x = 0;
    float y = 0;

    void Fields(BinaryIO& io);
    bool operator==(const LineTo&) const = default;
};

struct DrawCircle {
    static constexpr std::uint8_t kToken = 6;

    float cx = 0;
    float cy = 0;
    float r = 0;

    void Fields(BinaryIO& io);
    bool operator==(const DrawCircle&) const = default;
};

/// Given by its bounding box.
struct DrawEllipse {
    static constexpr std::uint8_t kToken = 7;

    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    void Fields(BinaryIO& io);
    bool operator==(const DrawEllipse&) const = default;
};

struct BeginFill {
    static constexpr std::uint8_t kToken = 8;

    int color = 0;  ///< 0xRRGGBB.
    float alpha = 1;

    void Fields(BinaryIO& io);
    bool operator==(const BeginFill&) const = default;
};

struct LineStyle {
    static constexpr std::uint8_t kToken = 10;

    float width = 0;
    int color = 0;  ///< 0xRRGGBB.
    float stroke_opacity = 1;
    bool pixelHinting = false;
    CapsStyle stroke_linecap = CapsStyle::NONE;
    float miterLimit = 0;

    void Fields(BinaryIO& io);
    bool operator==(const LineStyle&) const = default;
};

/// The commands use up `data` from front to back. Reading refuses a path whose data runs out.
struct DrawPath {
    static constexpr std::uint8_t kToken = 11;

    std::vector<GraphicsPathCommand> commands;
    std::vector<float> data;
    GraphicsPathWinding winding = GraphicsPathWinding::EVEN_ODD;

    void Fields(BinaryIO& io);
    bool operator==(const DrawPath&) const = default;
};

using SpriteGraphicsCommand = std::variant<DrawRoundRect, DrawRect, EndFill, MoveTo, LineTo, DrawCircle, DrawEllipse,
                                           BeginFill, LineStyle, DrawPath>;

inline constexpr std::string_view kTerritoryPrefix = "Territory_";
inline constexpr std::string_view kBonusLinkPrefix = "BonusLink_";

/// Whether the id names a territory or a bonus link rather than a decoration.
bool IsMapObjectID(std::string_view id);
/// Throws when something other than a number follows the prefix.
std::optional<TerritoryIDType> TerritoryOfObjectID(std::string_view id);
std::optional<std::string> BonusLinkOfObjectID(std::string_view id);

/// A territory, a bonus link or, with neither name, a decoration.
struct FlattenedSprite {
    std::vector<SpriteGraphicsCommand> DrawCommands;
    std::optional<TerritoryIDType> TerritoryID;
    std::optional<std::string> BonusLinkName;

    /// The id of the sprite's SVG element: "Territory_5" or "BonusLink_Europe".
    std::optional<std::string> ID() const;

    void Fields(auto& io) {
        io("BonusLinkName", BonusLinkName);
        io("DrawCommands", DrawCommands);
        io("TerritoryID", TerritoryID);
    }
    bool operator==(const FlattenedSprite&) const = default;
};

/// A map's vision of the type `Desktop`.
struct SvgMapCommands {
    /// Far above any real map; a longer side marks the data as damaged.
    static constexpr int kLongestSide = 100'000;

    int Width = 0;
    int Height = 0;
    int VisionRevision = 0;
    std::vector<FlattenedSprite> Sprites;  ///< In drawing order.

    void Fields(BinaryIO& io);
    bool operator==(const SvgMapCommands&) const = default;
};

}  // namespace quorvel
