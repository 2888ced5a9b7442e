#include "server/maps/uploaded_svg.hpp"

#include <cmath>
#include <string>

#include <pugixml.hpp>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/map_design/svg_reader.hpp"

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

}  // namespace

UploadedSvg CheckUploadedSvg(std::string_view svg) {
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
    while (!pending.empty()) {
        const pugi::xml_node element = pending.back();
        pending.pop_back();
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
    }
    return uploaded;
}

}  // namespace quorvel::server
