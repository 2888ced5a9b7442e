#include "server/maps/uploaded_svg.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/map_design/outlines.hpp"
#include "shared/protocol/map_design/svg_reader.hpp"
#include "shared/protocol/map_design/territory_index_painting.hpp"

namespace quorvel::server {
namespace {

constexpr std::string_view kTerritoryPrefix = "Territory_";
constexpr std::size_t kMostTerritories = 4000;

/// A length of the document: a number, bare or in pixels. Points, inches, percentages and the like are refused,
/// since the map is drawn in pixels.
std::optional<double> PixelLength(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.ends_with("px")) {
        text.remove_suffix(2);
    }
    const std::optional<double> value = SharedUtility::TryParseDouble(text);
    Require(value.has_value() && text.find(',') == std::string_view::npos, ErrorTypes::SvgUnitsMustUsePixels);
    Require(std::isfinite(*value), ErrorTypes::VisionTooBig);
    return *value;
}

/// The width and height of the viewBox, its third and fourth numbers.
std::optional<std::pair<double, double>> ViewBoxSize(std::string_view text) {
    std::vector<double> numbers;
    std::string current;
    const auto flush = [&] {
        if (!current.empty()) {
            const std::optional<double> value = SharedUtility::TryParseDouble(current);
            Require(value.has_value() && std::isfinite(*value), ErrorTypes::InvalidXml);
            numbers.push_back(*value);
            current.clear();
        }
    };
    for (const char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    if (numbers.size() != 4) {
        return std::nullopt;
    }
    return std::pair(numbers[2], numbers[3]);
}

/// Whether the document says how large it is.
bool CheckSize(const pugi::xml_node& root) {
    std::optional<double> width = PixelLength(root.attribute("width").value());
    std::optional<double> height = PixelLength(root.attribute("height").value());
    if (!width || !height) {
        if (const auto box = ViewBoxSize(root.attribute("viewBox").value())) {
            width = width.value_or(box->first);
            height = height.value_or(box->second);
        }
    }
    Require(width.value_or(0) <= MapDetails::MaxMapWidth && height.value_or(0) <= MapDetails::MaxMapHeight,
            ErrorTypes::VisionTooBig);
    return width.has_value() && height.has_value();
}

/// The territory that an element stands for, if its id names one.
std::optional<TerritoryIDType> TerritoryOf(const pugi::xml_node& element) {
    const std::string_view id = element.attribute("id").value();
    if (!id.starts_with(kTerritoryPrefix)) {
        return std::nullopt;
    }
    Require(std::string_view(element.name()) != "g", ErrorTypes::CannotUseGroupAsTerritory);
    const std::optional<std::int64_t> number = SharedUtility::TryParseLong(id.substr(kTerritoryPrefix.size()));
    if (!number) {
        return std::nullopt;
    }
    Require(*number > 0 && *number <= std::numeric_limits<int>::max(), ErrorTypes::CannotUseNegativeTerritoryIDs);
    return TerritoryIDType(static_cast<int>(*number));
}

[[noreturn]] void TooCostly(std::string reason) {
    throw ServerException(ErrorTypes::VisionTooBig, std::move(reason));
}

std::string Count(std::size_t count) {
    return SharedUtility::ToCommaString(static_cast<std::int64_t>(count));
}

/// An element with too many attributes would make every look-up of one slow.
void CheckAttributes(const pugi::xml_node& element) {
    std::size_t attributes = 0;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (++attributes > DrawingLimits::kMostAttributesOfAnElement) {
            TooCostly(fmt::format("An element <{}> has more than {} attributes", element.name(),
                                  DrawingLimits::kMostAttributesOfAnElement));
        }
    }
}

/// The name that a sprite's refusal gives: its id, or its place among the drawing's shapes.
std::string NameOf(const FlattenedSprite& sprite, std::size_t index) {
    if (const std::optional<std::string> id = sprite.ID()) {
        return *id;
    }
    return fmt::format("shape {}", index + 1);
}

/// What a device would cut into triangles: the drawing's points, and the crossings of each filled shape, which the
/// tessellator splits its sweep at.
void CheckOutlines(const SvgMapCommands& drawing) {
    std::size_t points = 0;
    for (const FlattenedSprite& sprite : drawing.Sprites) {
        for (const SpriteGraphicsCommand& command : sprite.DrawCommands) {
            if (const auto* path = std::get_if<DrawPath>(&command)) {
                points += MostPointsOf(*path);
            }
        }
    }
    if (points > OutlineLimits::kMostPointsInADrawing) {
        TooCostly(
            fmt::format("The drawing's outlines have {} points once their curves are cut into lines, more than "
                        "the {} that a device draws",
                        Count(points), Count(OutlineLimits::kMostPointsInADrawing)));
    }
    std::size_t crossings = 0;
    for (std::size_t index = 0; index < drawing.Sprites.size(); ++index) {
        const FlattenedSprite& sprite = drawing.Sprites[index];
        bool filled = false;
        for (const SpriteGraphicsCommand& command : sprite.DrawCommands) {
            filled = filled || std::holds_alternative<BeginFill>(command);
            const auto* path = std::get_if<DrawPath>(&command);
            if (!path || !filled) {
                continue;
            }
            std::vector<Outline> outlines;
            for (Figure& figure : Flatten(*path)) {
                outlines.push_back(std::move(figure.Points));
            }
            const std::size_t most =
                std::min(OutlineLimits::kMostCrossingsInAShape, OutlineLimits::kMostCrossingsInADrawing - crossings);
            const CrossingCount found = CountCrossings(outlines, most);
            if (!found.Finished) {
                TooCostly(
                    fmt::format("The outline of {} is too intricate for a device to draw", NameOf(sprite, index)));
            }
            if (found.Count > OutlineLimits::kMostCrossingsInAShape) {
                TooCostly(
                    fmt::format("The outline of {} crosses itself more than {} times; a shape may cross itself at "
                                "most {} times, which would take devices minutes to draw",
                                NameOf(sprite, index), Count(OutlineLimits::kMostCrossingsInAShape),
                                Count(OutlineLimits::kMostCrossingsInAShape)));
            }
            crossings += found.Count;
            if (crossings > OutlineLimits::kMostCrossingsInADrawing) {
                TooCostly(
                    fmt::format("The drawing's shapes cross themselves more than {} times in all, which would "
                                "take devices minutes to draw",
                                Count(OutlineLimits::kMostCrossingsInADrawing)));
            }
        }
    }
}

}  // namespace

UploadedSvg CheckUploadedSvg(std::string_view svg) {
    if (svg.size() > DrawingLimits::kLargestText) {
        TooCostly(fmt::format("The drawing is {} bytes long, more than the {} that the server takes", Count(svg.size()),
                              Count(DrawingLimits::kLargestText)));
    }
    // The drawing's file keeps its texts, ids and styles, in UTF-8, as the reader takes them from the text.
    Require(IsValidUtf8(svg), ErrorTypes::InvalidXml);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(svg.data(), svg.size(), pugi::parse_default);
    Require(static_cast<bool>(parsed), ErrorTypes::InvalidXml);
    const pugi::xml_node root = document.document_element();
    Require(std::string_view(root.name()) == "svg", ErrorTypes::InvalidXml);
    const bool hasSize = CheckSize(root);

    UploadedSvg uploaded;
    HashSet<TerritoryIDType> seen;
    // Walked with a list of its own rather than by recursion, so that a deeply nested file cannot exhaust the stack.
    std::vector<pugi::xml_node> pending{root};
    std::size_t elements = 0;
    while (!pending.empty()) {
        const pugi::xml_node element = pending.back();
        pending.pop_back();
        if (++elements > DrawingLimits::kMostElements) {
            TooCostly(fmt::format("The drawing has more than {} elements", Count(DrawingLimits::kMostElements)));
        }
        CheckAttributes(element);
        if (const std::optional<TerritoryIDType> territory = TerritoryOf(element)) {
            Require(seen.insert(*territory).second, ErrorTypes::CannotHaveDuplicateTerritoryIDs);
            Require(seen.size() <= kMostTerritories, ErrorTypes::MapsMayOnlyContain4000Territories);
            uploaded.Territories.push_back(*territory);
        }
        // Pushed last to first, so that they come off in document order.
        for (pugi::xml_node child = element.last_child(); child; child = child.previous_sibling()) {
            if (child.type() == pugi::node_element) {
                pending.push_back(child);
            }
        }
    }
    if (hasSize) {
        try {
            uploaded.Drawing = SvgToCommands(svg);
        } catch (const FormatError& error) {
            throw ServerException(ErrorTypes::InvalidXml, error.what());
        }
        CheckOutlines(*uploaded.Drawing);
        try {
            uploaded.Territory = PaintTerritoryIndex(*uploaded.Drawing);
        } catch (const FormatError&) {
            // Too costly to paint: its games' lists show the map's own picture.
        }
    }
    return uploaded;
}

}  // namespace quorvel::server
