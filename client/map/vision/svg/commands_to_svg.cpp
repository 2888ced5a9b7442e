/*
 * Turns drawing commands into an SVG document and measures the bounds of sprites. Each job has a
 * visitor that is made anew for each sprite, sees its commands in order and gathers state; the
 * writer then yields at most one element, and the collector a padded box. Both track a pen
 * position, because a path's segments are worked out from where earlier commands left off. Callers
 * can replace drawn colours through overrides.
 */
#include "client/map/vision/svg/commands_to_svg.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "client/map/vision/svg/svg_path.hpp"
#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"

namespace quorvel {
namespace {

using CommandsToSvg::Overrides;
using CommandsToSvg::SvgColor;
using engine::Vector2;
using SharedUtility::FloatToString;

template <class Rectangle>
Rectangle FixNegativeSizes(Rectangle rect) {
    // Must run before the width is made positive: x 100 with width -30 becomes x 70 with width 30,
    // the same area.
    rect.x += std::min(rect.width, 0.f);
    rect.y += std::min(rect.height, 0.f);
    rect.width = std::abs(rect.width);
    rect.height = std::abs(rect.height);
    return rect;
}

// Gives nothing when the override is unset, when the sprite has no such key or when the override
// itself declines, so the caller falls back on the drawn colour.
template <class Function, class Key>
std::optional<SvgColor> Ask(const Function& override, const std::optional<Key>& key) {
    return override && key ? override(*key) : std::nullopt;
}

/// Visits a sprite's commands and collects the element that they amount to.
class ElementWriter {
public:
    ElementWriter(const FlattenedSprite& sprite, const Overrides& overrides) : _sprite(sprite), _overrides(overrides) {}

    void operator()(const DrawRect& rect) { SetRect(FixNegativeSizes(rect)); }
    void operator()(const DrawRoundRect& rect) {
        SetRect(FixNegativeSizes(rect));
        // Adds to the attributes that `SetRect` has just set, since `SetShape` does not clear
        // them.
        SetShape("rect", {{"rx", std::abs(rect.radiusX)}, {"ry", std::abs(rect.radiusY)}});
    }
    void operator()(const DrawCircle& circle) {
        SetShape("circle", {{"cx", circle.cx}, {"cy", circle.cy}, {"r", std::abs(circle.r)}});
    }
    void operator()(const DrawEllipse& box) {
        // `half` keeps its sign so that the centre is right for a negative size: x 10 and width -4
        // give cx 8 and rx 2.
        const Vector2 half = Vector2(box.width, box.height) * 0.5f;
        SetShape("ellipse",
                 {{"cx", box.x + half.x}, {"cy", box.y + half.y}, {"rx", std::abs(half.x)}, {"ry", std::abs(half.y)}});
    }
    void operator()(const MoveTo& move) { AddStep('M', {{move.x, move.y}}); }
    void operator()(const LineTo& line) { AddStep('L', {{line.x, line.y}}); }
    void operator()(const EndFill&) {}

    void operator()(const BeginFill& fill) {
        // A territory is asked for through `Fill` when that is set; otherwise `BonusLinkFill` is
        // tried. Either way, an empty answer leaves the drawn colour.
        const bool isOverriddenTerritory = _sprite.TerritoryID && _overrides.Fill;
        const SvgColor color = (isOverriddenTerritory ? _overrides.Fill(*_sprite.TerritoryID)
                                                      : Ask(_overrides.BonusLinkFill, _sprite.BonusLinkName))
                                   .value_or(SvgColor{fill.color, fill.alpha});
        if (color.Alpha == 0) {
            _style["fill"] = "none";
            return;
        }
        _style["fill"] = ColorText(color);
        _style["fill-opacity"] = FloatToString(color.Alpha);
    }

    void operator()(const LineStyle& line) {
        // A NaN width leaves the sprite without a stroke. Territories go on, since their width is
        // fixed at 1 below and the NaN is not used.
        if (!_sprite.TerritoryID && std::isnan(line.width)) {
            return;
        }
        const SvgColor color =
            Ask(_overrides.Stroke, _sprite.TerritoryID).value_or(SvgColor{line.color, line.stroke_opacity});
        _style["stroke-width"] = _sprite.TerritoryID ? "1" : FloatToString(line.width);
        _style["stroke"] = ColorText(color);
        if (line.stroke_linecap == CapsStyle::SQUARE || line.stroke_linecap == CapsStyle::ROUND) {
            _style["stroke-linecap"] = line.stroke_linecap == CapsStyle::SQUARE ? "square" : "round";
        }
        _style["stroke-miterlimit"] = FloatToString(line.miterLimit);
        _style["stroke-opacity"] = FloatToString(color.Alpha);
    }

    void operator()(const DrawPath& path) {
        if (path.winding == GraphicsPathWinding::NON_ZERO || path.winding == GraphicsPathWinding::EVEN_ODD) {
            _style["fill-rule"] = path.winding == GraphicsPathWinding::NON_ZERO ? "nonzero" : "evenodd";
        }
        for (const svg::PathSegment& segment : svg::SegmentsOf(path, _pen)) {
            if (segment.IsCurve()) {
                AddStep('C', {segment.FirstControl, segment.SecondControl, segment.To});
            } else {
                AddStep(segment.Command == GraphicsPathCommand::MOVE_TO ? 'M' : 'L', {segment.To});
            }
        }
    }

    /// Adds nothing for a sprite without a shape. Returns the id of the territory or bonus link that it added, as the
    /// document holds it.
    std::optional<std::string> AddElementTo(XmlElement parent, int& objectIdentity) {
        // Steps were gathered, so the element is a path even if a shape was set too. The text
        // starts with the space that `AddStep` puts before a letter, hence the `substr`.
        if (!_pathText.empty()) {
            _type = "path";
            _attributes["d"] = _pathText.substr(1);
        }
        if (!_type) {
            return std::nullopt;
        }
        // `insert` keeps a fill that is already there. Without one, SVG would fill the shape with
        // black.
        _style.insert({"fill", "none"});
        std::string style;
        for (const auto& [name, value] : _style) {
            style += fmt::format("{}{}:{}", style.empty() ? "" : ";", name, value);
        }
        // A bonus link with an empty name counts as unnamed. Unnamed sprites get obj1, obj2 and so
        // on, and only those that yield an element use up a number.
        const bool isNamed = _sprite.TerritoryID || !_sprite.BonusLinkName.value_or("").empty();
        _attributes["style"] = style;
        _attributes["id"] = isNamed ? *_sprite.ID() : fmt::format("obj{}", objectIdentity++);

        const XmlElement element = parent.AddChild(_type);
        for (const auto& [name, value] : _attributes) {
            element.SetAttribute(name.c_str(), value);
        }
        if (!isNamed) {
            return std::nullopt;
        }
        return std::string(element.FindAttribute("id").value_or(""));
    }

private:
    static std::string ColorText(SvgColor color) { return "#" + SharedUtility::HexColorFromInt(color.RGB); }

    void SetShape(const char* type, std::initializer_list<std::pair<const char*, float>> numbers) {
        _type = type;
        for (const auto& [name, number] : numbers) {
            _attributes[name] = FloatToString(number);
        }
    }

    void SetRect(const auto& rect) {
        SetShape("rect", {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}});
    }

    // Appends one path command. A curve passes both controls and then its end, so the pen rests on
    // the last point.
    void AddStep(char letter, std::initializer_list<Vector2> points) {
        _pathText.append({' ', letter});
        for (const Vector2 point : points) {
            _pathText.append(" ").append(FloatToString(point.x)).append(" ").append(FloatToString(point.y));
            _pen = point;
        }
    }

    const FlattenedSprite& _sprite;
    const Overrides& _overrides;
    const char* _type = nullptr;
    Dictionary<std::string, std::string> _attributes;
    Dictionary<std::string, std::string> _style;
    std::string _pathText;
    Vector2 _pen{0};
};

/// Visits a sprite's commands and collects the points that they touch.
class BoundsCollector {
public:
    void operator()(const DrawRect& rect) { IncludeBox(rect); }
    void operator()(const DrawRoundRect& rect) { IncludeBox(rect); }
    void operator()(const DrawEllipse& box) { IncludeBox(box); }
    void operator()(const DrawCircle& circle) {
        // Opposite corners of the box around the circle, which works for a negative radius too.
        Include(Vector2(circle.cx, circle.cy) - circle.r);
        Include(Vector2(circle.cx, circle.cy) + circle.r);
    }
    void operator()(const MoveTo& move) { Include(_pen = {move.x, move.y}); }
    void operator()(const LineTo& line) { Include(_pen = {line.x, line.y}); }
    // The order of the arguments matters: `std::max` returns its first when the comparison fails,
    // so a NaN width is ignored.
    void operator()(const LineStyle& line) { _widestStroke = std::max(_widestStroke, line.width); }
    void operator()(const BeginFill&) {}
    void operator()(const EndFill&) {}
    void operator()(const DrawPath& path) {
        for (const svg::PathSegment& segment : svg::SegmentsOf(path, _pen)) {
            Include(_pen = segment.To);
            // A curve lies within the hull of its ends and controls, so taking in the controls may
            // give a box larger than the curve itself.
            if (segment.IsCurve()) {
                Include(segment.FirstControl);
                Include(segment.SecondControl);
            }
        }
    }

    // Pads by the full width of the widest stroke on each side: x from 10 to 20 with a stroke of 2
    // gives 8 to 22. Without any points the limits keep their starting values, so the left edge
    // exceeds the right one.
    RectangleVM Bounds() const {
        return {_min.x - _widestStroke, _min.y - _widestStroke, _max.x + _widestStroke, _max.y + _widestStroke};
    }

private:
    void Include(Vector2 point) {
        _min = glm::min(_min, point);
        _max = glm::max(_max, point);
    }

    void IncludeBox(const auto& box) {
        // Two opposite corners are enough, as min and max sort out negative sizes.
        Include({box.x, box.y});
        Include({box.x + box.width, box.y + box.height});
    }

    // The limits start inverted, so that the first point sets both.
    Vector2 _min{std::numeric_limits<float>::max()};
    Vector2 _max{std::numeric_limits<float>::lowest()};
    Vector2 _pen{0};
    float _widestStroke = 0;
};

}  // namespace

SvgColor SvgColor::FromDrawing(ColorZk color) {
    // Red 255, green 128 and blue 0 pack to 0xFF8000, and an alpha of 51 becomes 0.2.
    return {color.R << 16 | color.G << 8 | color.B, color.A / 255.f};
}

XmlDocument CommandsToSvg::Go(const SvgMapCommands& root, const Overrides& overrides, bool includeNamespaces) {
    XmlDocument document("svg");
    document.Root().SetAttribute("width", std::to_string(root.Width));
    document.Root().SetAttribute("height", std::to_string(root.Height));
    document.Root().SetAttribute("version", "1.0");
    if (includeNamespaces) {
        document.Root().SetAttribute("xmlns", "http://www.w3.org/2000/svg");
    }
    int objectIdentity = 1;
    // XML cannot hold every character of a bonus link's name, so two names may come out as one.
    std::set<std::string> ids;
    for (const FlattenedSprite& sprite : root.Sprites) {
        ElementWriter writer(sprite, overrides);
        for (const SpriteGraphicsCommand& command : sprite.DrawCommands) {
            std::visit(writer, command);
        }
        if (const auto id = writer.AddElementTo(document.Root(), objectIdentity); id && !ids.insert(*id).second) {
            throw FormatError(fmt::format("More than one element has the id \"{}\"", *id));
        }
    }
    return document;
}

Dictionary<std::string, RectangleVM> CommandsToBounds::Go(const SvgMapCommands& root) {
    Dictionary<std::string, RectangleVM> bounds;
    for (const FlattenedSprite& sprite : root.Sprites) {
        // Sprites without an id are left out, as the result is keyed by it.
        if (const std::optional<std::string> id = sprite.ID()) {
            SharedUtility::Add(bounds, *id, GetBounds(sprite));
        }
    }
    return bounds;
}

RectangleVM CommandsToBounds::GetBounds(const FlattenedSprite& sprite) {
    BoundsCollector collector;
    for (const SpriteGraphicsCommand& command : sprite.DrawCommands) {
        std::visit(collector, command);
    }
    // The stroke padding is applied only here, so a line style counts for points drawn before it
    // as well.
    return collector.Bounds();
}

}  // namespace quorvel
