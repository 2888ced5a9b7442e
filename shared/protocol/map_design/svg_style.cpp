/*
 * Resolves the style of each element by merging its own attributes, the sheets' rules and its
 * `style`, over what it inherits. Constructing a `Definitions` walks the whole tree once, indexing
 * elements by id and sheet rules by selector; after that only the gradient cache changes.
 * `StyleOf` gathers the winning properties, then turns paints into flat colours and leaves the
 * rest to `ApplyProperty`. Most text is passed as views into the document or into `_rules`, so
 * both must stay unchanged while in use. Const methods fill the gradient cache, so concurrent
 * calls on one object need a lock.
 */
#include "shared/protocol/map_design/svg_style.hpp"

#include <algorithm>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::svg {
namespace {

using Properties = std::map<std::string_view, std::string_view>;

// Bounds the recursion of `Collect`. The root is at depth 0, so an element at depth 128 is still
// accepted and one at 129 throws.
constexpr int kDeepestNesting = 128;
// Also ends the walk when gradients link to each other in a circle.
constexpr int kLongestGradientChain = 8;

constexpr const char* kPresentationAttributes[] = {
    "color",        "display",    "fill",   "fill-opacity",   "fill-rule",       "opacity",           "stop-color",
    "stop-opacity", "visibility", "stroke", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-opacity",
    "stroke-width"};

// Text of blanks alone comes out empty: the first search finds nothing and removes it all, then
// the second returns npos, which wraps to 0 when 1 is added.
std::string_view WithoutBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

/// Takes the text before the next separator, trimmed, and the separator with it.
std::string_view TakeUntil(std::string_view& text, char separator) {
    // Without a separator the whole rest is taken. As at least one character leaves any text that
    // is not empty, loops that run until the text is empty come to an end.
    const std::size_t end = std::min(text.find(separator), text.size());
    const std::string_view taken = WithoutBlanks(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    return taken;
}

bool IsKnownProperty(std::string_view name) {
    return std::ranges::find(kPresentationAttributes, name) != std::end(kPresentationAttributes);
}

// Later declarations overwrite earlier ones. From "fill: red !important" the name is "fill" and
// the value "red", since the value stops at the exclamation mark. Only the first colon splits, so
// a value may hold others.
void AddDeclarations(std::string_view declarations, Properties& properties) {
    while (!declarations.empty()) {
        std::string_view declaration = TakeUntil(declarations, ';');
        const std::string_view name = TakeUntil(declaration, ':');
        properties[name] = TakeUntil(declaration, '!');
    }
}

void ApplyProperty(std::string_view name, std::string_view value, Style& style) {
    if (name == "display") {
        style.IsDisplayed = value != "none";
    } else if (name == "visibility") {
        style.IsVisible = value == "visible";
    } else if (name == "opacity") {
        // Multiplied where the other opacities replace: a group at 0.5 holding an element at 0.5
        // gives 0.25, while an inner `fill-opacity` simply overrides the outer one.
        style.Opacity *= ParseOpacity(value);
    } else if (name == "fill-opacity") {
        style.FillOpacity = ParseOpacity(value);
    } else if (name == "fill-rule") {
        style.Winding = value == "evenodd" ? GraphicsPathWinding::EVEN_ODD : GraphicsPathWinding::NON_ZERO;
    } else if (name == "stroke-opacity") {
        style.StrokeOpacity = ParseOpacity(value);
    } else if (name == "stroke-width") {
        style.StrokeWidth = ParseLength(value, style.StrokeWidth);
    } else if (name == "stroke-miterlimit") {
        style.MiterLimit = static_cast<float>(Scanner(value).Number());
    } else if (name == "stroke-linejoin") {
        style.HasMiterJoins = value == "miter";
    } else if (name == "stroke-linecap") {
        style.Caps = value == "round" ? CapsStyle::ROUND : value == "square" ? CapsStyle::SQUARE : CapsStyle::NONE;
    }
}

}  // namespace

// Other prefixes stay on, so a foreign element is not taken for the SVG element of the same name.
std::string_view LocalName(XmlElement element) {
    const std::string_view name = element.Name();
    return name.starts_with("svg:") ? name.substr(4) : name;
}

Definitions::Definitions(XmlElement root) {
    Collect(root, 0);
}

void Definitions::Collect(XmlElement element, int depth) {
    if (depth > kDeepestNesting) {
        throw FormatError("The drawing's groups are nested too deeply");
    }
    if (const auto id = element.FindAttribute("id")) {
        // `emplace` keeps the first element when an id is repeated.
        _elements.emplace(*id, element);
    }
    for (const XmlElement child : element.Children()) {
        Collect(child, depth + 1);
    }
    if (LocalName(element) == "style") {
        AddSheet(element.Text());
    }
}

void Definitions::AddSheet(std::string_view text) {
    // The comments are left out in one pass: erasing each in place would move the rest of the sheet every time.
    std::string sheet;
    sheet.reserve(text.size());
    while (!text.empty()) {
        const std::size_t comment = text.find("/*");
        sheet.append(text.substr(0, comment));
        if (comment == text.npos) {
            break;
        }
        const std::size_t end = text.find("*/", comment + 2);
        text.remove_prefix(end == text.npos ? text.size() : end + 2);
    }
    // The views here point into the local `sheet`, which is why selectors, names and values are
    // copied into strings before they are stored. "rect, .a {fill: red}" fills two rules, "rect"
    // and ".a"; a selector met again adds to its rule and overwrites what it repeats.
    for (std::string_view rest = sheet; !rest.empty();) {
        std::string_view selectors = TakeUntil(rest, '{');
        const std::string_view declarations = TakeUntil(rest, '}');
        while (!selectors.empty()) {
            Rule& rule = _rules[std::string(TakeUntil(selectors, ','))];
            // Each rule keeps the last value of each property that styles know, and nothing else, so that applying it
            // to an element costs the same however long the sheet that gave it.
            Properties properties;
            AddDeclarations(declarations, properties);
            for (const auto& [name, value] : properties) {
                if (IsKnownProperty(name)) {
                    rule.insert_or_assign(std::string(name), std::string(value));
                }
            }
        }
    }
}

// Sources are written from weakest to strongest, each overwriting the last: attributes, the rule
// for the element's name, its classes in the order listed, its id, then `style`. Changing the
// order of these steps changes which value wins.
Properties Definitions::PropertiesOf(XmlElement element) const {
    Properties properties;
    for (const char* name : kPresentationAttributes) {
        if (const auto value = element.FindAttribute(name)) {
            properties[name] = WithoutBlanks(*value);
        }
    }
    const auto addRule = [&](std::string prefix, std::string_view name) {
        if (const auto rule = _rules.find(prefix.append(name)); rule != _rules.end()) {
            for (const auto& [property, value] : rule->second) {
                properties[property] = value;
            }
        }
    };
    addRule("", LocalName(element));
    for (std::string_view classes = element.FindAttribute("class").value_or(""); !classes.empty();) {
        addRule(".", TakeUntil(classes, ' '));
    }
    addRule("#", element.FindAttribute("id").value_or(""));
    AddDeclarations(element.FindAttribute("style").value_or(""), properties);
    // Dropped only after everything is merged, so that `style="fill:inherit"` first displaces
    // `fill="red"` and then vanishes, leaving the inherited fill in place.
    std::erase_if(properties, [](const auto& entry) { return entry.second.empty() || entry.second == "inherit"; });
    return properties;
}

// `style` arrives as the parent's and is changed in place as a copy, so whatever the element does
// not mention is inherited. Properties that `ApplyProperty` does not know are ignored, but a
// malformed number in a known one throws.
Style Definitions::StyleOf(XmlElement element, Style style) const {
    // The properties come in alphabetical order, so `color` is known before the paints that may refer to it.
    for (const auto& [name, value] : PropertiesOf(element)) {
        if (name == "color") {
            style.CurrentColor = ParseColor(value).value_or(style.CurrentColor);
        } else if (name == "fill") {
            style.Fill = PaintOf(value, style, style.Fill);
        } else if (name == "stroke") {
            style.Stroke = PaintOf(value, style, style.Stroke);
        } else {
            ApplyProperty(name, value, style);
        }
    }
    return style;
}

std::optional<XmlElement> Definitions::Find(std::string_view id) const {
    const auto found = _elements.find(id);
    return found == _elements.end() ? std::nullopt : std::optional(found->second);
}

// A plain `href` wins over `xlink:href`. Only links of the form "#id" are followed; one to another
// document gives nothing.
std::optional<XmlElement> Definitions::LinkedFrom(XmlElement element) const {
    const auto link = element.FindAttribute("href").value_or(element.FindAttribute("xlink:href").value_or(""));
    return link.starts_with('#') ? Find(link.substr(1)) : std::nullopt;
}

std::optional<Color> Definitions::PaintOf(std::string_view text, const Style& style,
                                          std::optional<Color> inherited) const {
    if (text == "none") {
        return std::nullopt;
    }
    if (text == "currentColor") {
        return style.CurrentColor;
    }
    if (text.starts_with("url(")) {
        // Drops everything through the hash, so "url(#g)" leaves "g)" and the next line cuts that
        // to "g". Quotes around the reference end the id in the same way.
        TakeUntil(text, '#');
        // Worked out once for each gradient, however many elements are painted with it.
        const std::string_view id = text.substr(0, text.find_first_of(")'\""));
        const auto known = _gradients.find(id);
        if (known != _gradients.end()) {
            return known->second;
        }
        // An id that names nothing, or a gradient without stops, is remembered as no paint, so it
        // is not looked up again.
        return _gradients.emplace(id, AverageOfGradient(Find(id))).first->second;
    }
    const std::optional<Color> color = ParseColor(text);
    // A colour that cannot be read counts as if it had not been given.
    return color ? color : inherited;
}

// Drawing commands know only flat colours.
std::optional<Color> Definitions::AverageOfGradient(std::optional<XmlElement> gradient) const {
    // A gradient without stops of its own borrows those of the one it links to, so the first in
    // the chain that has any decides.
    for (int link = 0; gradient && link < kLongestGradientChain; ++link, gradient = LinkedFrom(*gradient)) {
        Color average;
        float stops = 0;
        for (const XmlElement stop : gradient->Children()) {
            if (LocalName(stop) == "stop") {
                Properties properties = PropertiesOf(stop);
                // Adds the default only where the stop gives no opacity. The opacity then
                // multiplies the alpha that the colour itself may carry.
                properties.emplace("stop-opacity", "1");
                Color color = ParseColor(properties["stop-color"]).value_or(kBlack);
                color.A *= ParseOpacity(properties["stop-opacity"]);
                // A running mean in which each stop weighs the same, wherever it lies. The first
                // has weight 1 and replaces the initial colour; channel values 0, 1 and 0.5 give
                // 0, then 0.5, then 0.5.
                average = Lerp(average, color, 1 / ++stops);
            }
        }
        if (stops > 0) {
            return average;
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::svg
