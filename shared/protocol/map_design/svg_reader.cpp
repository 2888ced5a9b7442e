#include "shared/protocol/map_design/svg_reader.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/xml/xml_utility.hpp"
#include "shared/protocol/map_design/svg_path.hpp"
#include "shared/protocol/map_design/svg_style.hpp"
#include "shared/protocol/map_design/svg_syntax.hpp"

namespace quorvel {
namespace {

using svg::PathBuilder;
using svg::Transform;
using Vector2 = glm::vec2;

/// Where a view box starts, and how large it is.
struct Box {
    Vector2 Corner{0};
    Vector2 Size{0};

    Vector2 Center() const { return Corner + Size / 2.f; }
};

// Clones can refer to each other, so that a small file describes a drawing without end.
constexpr int kDeepestVisit = 160;
constexpr std::size_t kMostWork = 8'000'000;
constexpr std::size_t kWorkPerElement = 16;

/// Drawing commands have only mitred joins. Cut off this early, they pass for round or bevelled ones.
constexpr float kBluntMiterLimit = 1.5f;

/// A fault that already says which element it lies in.
class ElementError : public FormatError {
public:
    using FormatError::FormatError;
};

std::optional<Box> ViewBoxOf(XmlElement root) {
    const auto text = root.FindAttribute("viewBox");
    if (!text) {
        return std::nullopt;
    }
    svg::Scanner scanner(*text);
    const Vector2 corner = scanner.Point();
    const Vector2 size = scanner.Point();
    return !(size.x > 0 && size.y > 0) ? std::nullopt : std::optional(Box{corner, size});
}

/// Where the view box lies on the canvas: centred, or stretched if the document asks for that.
Transform FitViewBox(XmlElement root, const Box& box, Vector2 canvas) {
    Vector2 scale = canvas / box.Size;
    if (root.FindAttribute("preserveAspectRatio") != "none") {
        scale = Vector2(std::min(scale.x, scale.y));
    }
    return svg::Translation(canvas / 2.f - box.Center() * scale) * svg::Scaling(scale);
}

class DrawingReader {
public:
    explicit DrawingReader(XmlElement root) : _root(root), _definitions(root) {}

    SvgDrawing Read() {
        if (svg::LocalName(_root) != "svg") {
            throw FormatError("This is not an SVG document");
        }
        const std::optional<Box> viewBox = ViewBoxOf(_root);
        _viewport = viewBox.value_or(Box()).Size;
        const Vector2 size(svg::ParseLength(_root.FindAttribute("width").value_or("100%"), _viewport.x),
                           svg::ParseLength(_root.FindAttribute("height").value_or("100%"), _viewport.y));
        if (std::min(size.x, size.y) <= 0 || std::max(size.x, size.y) > SvgMapCommands::kLongestSide) {
            throw FormatError("The drawing has no usable width and height");
        }
        _viewport = viewBox ? _viewport : size;
        Visit(_root, {.Transform = viewBox ? FitViewBox(_root, *viewBox, size) : Transform(1)});
        return {size, std::move(_shapes)};
    }

private:
    struct Context {
        svg::Transform Transform{1};
        svg::Style Style;
        int Depth = 0;
        /// What a clone shows is not the territory that it was cloned from.
        bool IsInClone = false;
        /// Inside a territory or bonus link, which joins all its shapes into one once, at its own end.
        bool IsInObject = false;
    };

    /// What an element's attributes make the reader read again each time that a clone shows it.
    static std::size_t TextOf(XmlElement element) {
        std::size_t length = 0;
        for (const char* name : {"style", "class", "transform", "d", "points"}) {
            length += element.FindAttribute(name).value_or("").size();
        }
        return length;
    }

    void Visit(XmlElement element, Context context) {
        const std::string_view id = context.IsInClone ? "" : element.FindAttribute("id").value_or("");
        const std::size_t firstShape = _shapes.size();
        // A territory inside another is joined into the outer one, and its shapes are copied only there.
        const bool joins = IsMapObjectID(id) && !context.IsInObject;
        context.IsInObject = context.IsInObject || joins;
        try {
            // The document pays for each element's text once; each clone of it pays again, so that clones of a long
            // path or style cannot make a small file read for minutes.
            Spend(kWorkPerElement + (context.IsInClone ? TextOf(element) : 0));
            if (++context.Depth > kDeepestVisit) {
                throw FormatError("It contains itself");
            }
            context.Style = _definitions.StyleOf(element, context.Style);
            context.Transform =
                context.Transform * svg::ParseTransform(element.FindAttribute("transform").value_or(""));
            if (context.Style.IsDisplayed) {
                Draw(element, id, context);
            }
        } catch (const ElementError&) {
            throw;
        } catch (const FormatError& error) {
            throw ElementError(
                fmt::format("In <{} id=\"{}\">: {}", ShownLiterally(element.Name()), ShownLiterally(id), error.what()));
        }
        if (joins) {
            MergeShapes(firstShape, id);
        }
    }

    void Draw(XmlElement element, std::string_view id, Context context) {
        const std::string_view name = svg::LocalName(element);
        if (name == "svg" || name == "g" || name == "a" || name == "switch" ||
            (name == "symbol" && context.IsInClone)) {
            for (const XmlElement child : element.Children()) {
                Visit(child, context);
            }
        } else if (const auto cloned = name == "use" ? _definitions.LinkedFrom(element) : std::nullopt) {
            context.Transform = context.Transform * svg::Translation(PointOf(element, "x", "y"));
            context.IsInClone = true;
            Visit(*cloned, context);
        } else if (context.Style.IsVisible) {
            AddShape(id, PathOf(element, context.Transform), context);
        }
    }

    PathBuilder::Point PointOf(XmlElement element, const char* x, const char* y) const {
        return {svg::ParseLength(element.FindAttribute(x).value_or("0"), _viewport.x),
                svg::ParseLength(element.FindAttribute(y).value_or("0"), _viewport.y)};
    }

    /// A missing radius is the same as the other.
    PathBuilder::Point RadiiOf(XmlElement element) const {
        return PointOf(element, element.FindAttribute("rx") ? "rx" : "ry", element.FindAttribute("ry") ? "ry" : "rx");
    }

    DrawPath PathOf(XmlElement element, const Transform& transform) const {
        const std::string_view name = svg::LocalName(element);
        PathBuilder path(transform);
        if (name == "path") {
            path.AddPathData(element.FindAttribute("d").value_or(""));
        } else if (name == "rect") {
            path.AddRoundRect(PointOf(element, "x", "y"), PointOf(element, "width", "height"), RadiiOf(element));
        } else if (name == "circle" || name == "ellipse") {
            const auto radii = name == "circle" ? PointOf(element, "r", "r") : RadiiOf(element);
            path.AddRoundRect(PointOf(element, "cx", "cy") - radii, radii * 2.0, radii);
        } else if (name == "line") {
            path.MoveTo(PointOf(element, "x1", "y1"));
            path.LineTo(PointOf(element, "x2", "y2"));
        } else if (name == "polyline" || name == "polygon") {
            if (const auto points = element.FindAttribute("points"); points && !svg::Scanner(*points).AtEnd()) {
                path.AddPathData(fmt::format("M{}{}", *points, name == "polygon" ? "Z" : ""));
            }
        }
        return path.Take();
    }

    void AddShape(std::string_view id, DrawPath path, const Context& context) {
        if (path.commands.empty()) {
            return;
        }
        Spend(path.commands.size());
        const svg::Style& style = context.Style;
        SvgShape& shape = _shapes.emplace_back(SvgShape{std::string(id), std::move(path)});
        shape.Path.winding = style.Winding;
        if (style.Fill) {
            shape.Fill = {style.Fill->Rgb(), style.Fill->A * style.FillOpacity * style.Opacity};
        }
        const float width = style.StrokeWidth * std::sqrt(std::abs(svg::Determinant(context.Transform)));
        if (style.Stroke && width > 0 && width <= SvgMapCommands::kLongestSide) {
            shape.Stroke = {.width = width,
                            .color = style.Stroke->Rgb(),
                            .stroke_opacity = style.Stroke->A * style.StrokeOpacity * style.Opacity,
                            .stroke_linecap = style.Caps,
                            .miterLimit = style.HasMiterJoins ? style.MiterLimit : kBluntMiterLimit};
        }
    }

    /// Joins the shapes from `first` on into one, painted like the first of them.
    void MergeShapes(std::size_t first, std::string_view id) {
        if (first == _shapes.size()) {
            return;
        }
        _shapes[first].ID = id;
        DrawPath& merged = _shapes[first].Path;
        for (const SvgShape& part : std::span(_shapes).subspan(first + 1)) {
            merged.commands.insert(merged.commands.end(), part.Path.commands.begin(), part.Path.commands.end());
            merged.data.insert(merged.data.end(), part.Path.data.begin(), part.Path.data.end());
        }
        _shapes.resize(first + 1);
    }

    void Spend(std::size_t work) {
        if ((_work += work) > kMostWork) {
            throw FormatError("The drawing is too complex");
        }
    }

    XmlElement _root;
    svg::Definitions _definitions;
    /// What percentages refer to.
    Vector2 _viewport{0};
    std::size_t _work = 0;
    std::vector<SvgShape> _shapes;
};

XmlDocument ParseXml(std::string_view text) {
    try {
        return XmlDocument::Parse(text);
    } catch (const std::runtime_error& error) {
        throw FormatError(error.what());
    }
}

FlattenedSprite SpriteOf(SvgShape shape) {
    FlattenedSprite sprite{.BonusLinkName = BonusLinkOfObjectID(shape.ID)};
    try {
        sprite.TerritoryID = TerritoryOfObjectID(shape.ID);
    } catch (const std::runtime_error&) {
        throw FormatError(fmt::format("The id \"{}\" does not end in a territory's number", ShownLiterally(shape.ID)));
    }
    // The game recolours a territory's fill and stroke, so it needs both, however it was drawn.
    if (sprite.TerritoryID) {
        shape.Fill = shape.Fill.value_or(BeginFill{.color = 0xffffff});
        shape.Stroke = shape.Stroke.value_or(LineStyle{.width = 1, .miterLimit = kBluntMiterLimit});
    }
    if (shape.Stroke) {
        sprite.DrawCommands.emplace_back(*shape.Stroke);
    }
    if (shape.Fill) {
        sprite.DrawCommands.emplace_back(*shape.Fill);
    }
    sprite.DrawCommands.emplace_back(std::move(shape.Path));
    if (shape.Fill) {
        sprite.DrawCommands.emplace_back(EndFill());
    }
    return sprite;
}

}  // namespace

SvgDrawing ReadSvg(std::string_view text) {
    FuzzSeeds::Keep("svg_map", text);
    const XmlDocument document = ParseXml(text);
    return DrawingReader(document.Root()).Read();
}

SvgMapCommands SvgToCommands(std::string_view text, int visionRevision) {
    SvgDrawing drawing = ReadSvg(text);
    SvgMapCommands commands{SharedUtility::Ceiling(drawing.Size.x), SharedUtility::Ceiling(drawing.Size.y),
                            visionRevision};
    std::set<std::string> ids;
    for (SvgShape& shape : drawing.Shapes) {
        const std::optional<std::string> id = commands.Sprites.emplace_back(SpriteOf(std::move(shape))).ID();
        // As a document holds them, which is without the characters that XML cannot hold.
        if (id && !ids.insert(XmlUtility::ToXmlSafeString(*id)).second) {
            throw FormatError(fmt::format("More than one element has the id \"{}\"", ShownLiterally(*id)));
        }
    }
    return commands;
}

}  // namespace quorvel
