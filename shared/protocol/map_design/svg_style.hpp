#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/xml/xml_document.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"
#include "shared/protocol/map_design/svg_syntax.hpp"

namespace quorvel::svg {

/// How an element is painted, after all that it inherits.
struct Style {
    std::optional<Color> Fill = kBlack;
    std::optional<Color> Stroke;
    Color CurrentColor = kBlack;
    float FillOpacity = 1;
    float StrokeOpacity = 1;
    /// Of the element and all the groups around it.
    float Opacity = 1;
    float StrokeWidth = 1;
    float MiterLimit = 4;
    bool HasMiterJoins = true;
    CapsStyle Caps = CapsStyle::NONE;
    GraphicsPathWinding Winding = GraphicsPathWinding::NON_ZERO;
    bool IsDisplayed = true;
    bool IsVisible = true;
};

/// An element's name without its namespace prefix.
std::string_view LocalName(XmlElement element);

/// What the elements of a document can refer to: its style sheets, and each other. The document must outlive it.
class Definitions {
public:
    /// Throws `FormatError` for a document that nests too deeply to walk.
    explicit Definitions(XmlElement root);

    /// Applies the element's presentation attributes, then the sheets' rules for it, then its `style`.
    Style StyleOf(XmlElement element, Style inherited) const;
    /// The element that this one's `href` names.
    std::optional<XmlElement> LinkedFrom(XmlElement element) const;

private:
    void Collect(XmlElement element, int depth);
    void AddSheet(std::string_view sheet);
    /// The value that wins for each property.
    std::map<std::string_view, std::string_view> PropertiesOf(XmlElement element) const;
    std::optional<XmlElement> Find(std::string_view id) const;
    std::optional<Color> PaintOf(std::string_view text, const Style& style, std::optional<Color> inherited) const;
    std::optional<Color> AverageOfGradient(std::optional<XmlElement> gradient) const;

    using Rule = std::map<std::string, std::string, std::less<>>;

    std::map<std::string_view, XmlElement> _elements;
    /// The properties that each selector gives, the last of each. Only a plain name, `.class` or `#id` ever matches.
    std::map<std::string, Rule, std::less<>> _rules;
    /// The colour of each gradient that has been painted with, by its id.
    mutable std::map<std::string_view, std::optional<Color>> _gradients;
};

}  // namespace quorvel::svg
