/*
 * Follows vector drawings in both directions: SVG text is read into shapes or sprite commands, and
 * sprite commands are written back as SVG elements. Filled shapes and strokes are judged by the
 * area and extent of their triangles, which leaves the tessellation free to cut them in its own
 * way. Damaged input must end in a format error whose text points at the cause. The writing test
 * closes the circle by reading its own output again.
 */
#include <numbers>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "client/map/vision/svg/commands_to_svg.hpp"
#include "client/map/vision/svg/svg_reader.hpp"
#include "engine/math/geometry.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "tests/client/map/vision/measures.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;
using enum GraphicsPathCommand;

constexpr double kPi = std::numbers::pi;

// The canvas size matters to relative lengths: an x of 10% means 40 on a width of 400.
std::string Document(std::string_view body) {
    return fmt::format(R"(<svg width="400" height="200">{}</svg>)", body);
}

// Fills a shape by its own winding rule. With two squares drawn in the same direction, 30 and 10
// wide, the default rule gives 900, while evenodd leaves a hole and gives 900 - 100 = 800.
TriangleList FillOf(const SvgShape& shape) {
    std::vector<Outline> outlines;
    for (const Figure& figure : Flatten(shape.Path)) {
        outlines.push_back(figure.Points);
    }
    return TessShapes(outlines, shape.Path.winding);
}

TEST(SvgReader, ShapesCoverTheRightAreaInTheRightPlace) {
    // The numbers are worked out by hand. The rounded rectangle is 1in = 96 wide and 50 high, and
    // its corners of radius 10 turn 4800 into 4800 - 400 + 100 pi. In the nested transforms the 10
    // by 5 rectangle is first turned into x 0 to 5 and y 5 to 15, then scaled to 0 to 10 and 15 to
    // 45, and last moved 100 to the right. Arc flags may touch the next number, so 01100 reads as
    // 0, 1 and 100.
    const struct {
        std::string_view Body;
        double Area;
        RectangleVM Bounds;
    } cases[] = {
        {R"(<path d="M10,10 H50 V30 h-40z"/>)", 800, {10, 10, 50, 30}},
        {R"(<path d="m1E1 1e+1 40-0 0 20-40.0.0z"/>)", 800, {10, 10, 50, 30}},
        {R"(<path d="M0 0h10v10H0zm20 0h10v10h-10z"/>)", 200, {0, 0, 30, 10}},
        {R"(<path d="M0 0Q30 90 60 0T120 0z"/>)", 3600, {0, -45, 120, 45}},
        {R"(<path d="M0 0c0 40 50 40 50 0s50-40 50 0z"/>)", 2400, {0, -30, 100, 30}},
        {R"(<path d="M50 100a50 50 0 01100 0z"/>)", 1250 * kPi, {50, 50, 150, 100}},
        {R"(<path d="M50 100A1 1 0 0 0 150 100z"/>)", 1250 * kPi, {50, 100, 150, 150}},
        {R"(<path d="M100 100H150A50 50 0 1 1 100 50z"/>)", 1875 * kPi, {50, 50, 150, 150}},
        {R"(<path d="M100 100H150A50 50 0 0 0 100 50z"/>)", 625 * kPi, {100, 50, 150, 100}},
        {R"(<path d="M100 20A80 40 90 0 1 100 180z"/>)", 1600 * kPi, {100, 20, 140, 180}},
        {R"(<path d="M0 0h30v30H0zM10 10h10v10H10z"/>)", 900, {0, 0, 30, 30}},
        {R"(<path fill-rule="evenodd" d="M0 0h30v30H0zM10 10h10v10H10z"/>)", 800, {0, 0, 30, 30}},
        {R"(<polygon points="0,0 20,20 20,0 0,20"/>)", 200, {0, 0, 20, 20}},
        {R"(<rect x="10%" width="1in" height="50" rx="10"/>)", 4400 + 100 * kPi, {40, 0, 136, 50}},
        {R"(<circle cx="60" cy="70" r="50"/>)", 2500 * kPi, {10, 20, 110, 120}},
        {R"(<ellipse rx="50" ry="20"/>)", 1000 * kPi, {-50, -20, 50, 20}},
        {R"x(<g transform="translate(100) scale(2,3)"><rect width="10" height="5" transform="rotate(90 0 5)"/></g>)x",
         300,
         {100, 15, 110, 45}},
        {R"x(<rect width="10" height="10" transform="matrix(1 0 0 1 5 6) skewX(45)"/>)x", 100, {5, 6, 25, 16}},
        {R"(<defs><rect id="a" width="4" height="5"/></defs><use xlink:href="#a" x="7"/>)", 20, {7, 0, 11, 5}},
        {R"(<g display="none"><circle r="9"/></g><text>x</text><rect width="2" height="2"/>)", 4, {0, 0, 2, 2}},
    };
    for (const auto& [body, area, bounds] : cases) {
        SCOPED_TRACE(body);
        const SvgDrawing drawing = ReadSvg(Document(body));
        ASSERT_EQ(drawing.Shapes.size(), 1u);
        const TriangleList fill = FillOf(drawing.Shapes[0]);
        // Curves are approximated by straight pieces, so the tolerance grows with the area: about
        // 31 for the circle of area 7854.
        EXPECT_NEAR(AreaOf(fill), area, area * 0.004);
        // The extremes start inverted, so the first vertex replaces both. A fill without vertices
        // would keep them and fail the checks below.
        engine::Vector2 min(1e9f);
        engine::Vector2 max(-1e9f);
        for (const engine::Vector2 point : fill.Vertices) {
            min = glm::min(min, point);
            max = glm::max(max, point);
        }
        EXPECT_LT(glm::distance(min, {bounds.Left, bounds.Top}), 0.1);
        EXPECT_LT(glm::distance(max, {bounds.Right, bounds.Bottom}), 0.1);
    }
}

TEST(SvgReader, ReadsWhatADrawingProgramSaves) {
    const SvgMapCommands map = SvgToCommands(R"x(<?xml version="1.0"?>
        <svg xmlns="http://www.w3.org/2000/svg" width="150pt" height="75pt" viewBox="10 0 100 50">
          <style>/* a { */ .land, .other { fill: #0f0; stroke: rgb(0, 0, 100%) } #BonusLink_North { opacity: .5 }</style>
          <linearGradient id="a"><stop style="stop-color:#f00"/><stop stop-color="#000"/></linearGradient>
          <linearGradient id="b" href="#a"/>
          <g id="Territory_7" class="x land" fill="red" style="stroke-width: 3; fill-opacity: 0.5">
            <rect x="10" width="5" height="5"/><rect x="20" width="5" height="5"/>
          </g>
          <rect id="BonusLink_North" width="5" height="5" fill="url(#b)"/>
          <use href="#Territory_7" y="9"/>
        </svg>)x");
    // At 96 pixels to 72 points, 150pt by 75pt is 200 by 100 pixels. The view box of 100 by 50 is
    // thus doubled in scale, after a shift by its left edge of 10.
    EXPECT_EQ(std::pair(map.Width, map.Height), std::pair(200, 100));
    // The group with a territory id becomes one sprite with both rectangles, and the bonus link is
    // the second. The reused group does not carry the id again, so its two rectangles come out as
    // separate sprites.
    ASSERT_EQ(map.Sprites.size(), 4u);
    const auto& land = map.Sprites[0].DrawCommands;
    EXPECT_EQ(map.Sprites[0].TerritoryID, Tid(7));
    // The stroke width of 3 is doubled by the view box.
    EXPECT_EQ(land[0], SpriteGraphicsCommand(LineStyle{.width = 6, .color = 0x0000ff, .miterLimit = 4}));
    // The class rule wins over the red fill attribute, while the opacity comes from the inline
    // style.
    EXPECT_EQ(land[1], SpriteGraphicsCommand(BeginFill{0x00ff00, 0.5f}));
    // The rectangles cover 0 to 30 by 0 to 10 after scaling, and the bounds grow by the full line
    // width of 6 on all sides.
    EXPECT_EQ(CommandsToBounds::GetBounds(map.Sprites[0]), (RectangleVM{-6, -6, 36, 16}));
    EXPECT_EQ(map.Sprites[1].BonusLinkName, "North");
    // The gradient takes its stops from the one it refers to, and the flat colour is halfway
    // between red and black.
    EXPECT_EQ(map.Sprites[1].DrawCommands[0], SpriteGraphicsCommand(BeginFill{0x800000, 0.5f}));
    EXPECT_EQ(map.Sprites[2].ID(), std::nullopt);
}

TEST(SvgReader, SaysWhatIsWrongWithADamagedDrawing) {
    std::string deep;
    for (int i = 0; i < 200; ++i) {
        deep = "<g>" + deep + "</g>";
    }
    // Ids are compared by what they parse to, so Territory_1 and Territory_01 collide. For the
    // broken path the message names the path itself and not the group around it.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},
        {"<svg width='1' height='1'><path", ""},
        {"<html/>", "not an SVG"},
        {"<svg/>", "width and height"},
        {Document(R"(<g><path id="coast" d="M0 0 L5"/></g>)"), R"(In <path id="coast">: Expected a number)"},
        {Document(R"(<path d="M0 0 X5 5"/>)"), "Unknown path command"},
        {Document(R"(<path d="M0 0 L nan 1"/>)"), "Expected a number"},
        {Document(R"x(<path transform="scale(1e9)" d="M1 1"/>)x"), "too far"},
        {Document(R"x(<g transform="spin(3)"/>)x"), "spin"},
        {Document(R"(<g id="a"><use href="#a"/></g>)"), "contains itself"},
        {Document(deep), ""},
        {Document(R"(<circle id="Territory_x" r="1"/>)"), "Territory_x"},
        {Document(R"(<circle id="Territory_1" r="1"/><circle id="Territory_01" r="1"/>)"), "More than one"},
        // The same once written again, without the characters that XML cannot hold.
        {Document(R"(<circle id="BonusLink_N&#1;" r="1"/><circle id="BonusLink_N&#2;" r="1"/>)"), "More than one"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_THAT([&] { SvgToCommands(text); }, ThrowsMessage<FormatError>(HasSubstr(message))) << text;
    }
}

TEST(Stroke, CoversItsWidthAlongTheLine) {
    const auto area = [](const Figure& figure, CapsStyle caps) {
        return AreaOf(TessStroke({&figure, 1}, {.width = 10, .stroke_linecap = caps, .miterLimit = 4}));
    };
    const Figure corner{{{0, 0}, {100, 0}, {100, 100}}};
    // Two legs of 100 at width 10 make 2000: the mitre adds outside the corner the 25 that the
    // legs share inside it. Square caps add 5 by 10 at both ends, and round ones add two half
    // circles of radius 5.
    EXPECT_NEAR(area(corner, CapsStyle::NONE), 2000, 0.01);
    EXPECT_NEAR(area(corner, CapsStyle::SQUARE), 2100, 0.01);
    EXPECT_NEAR(area(corner, CapsStyle::ROUND), 2000 + 25 * kPi, 2);
    // A closed figure has no ends, so the caps add nothing: 110 * 110 - 90 * 90 = 4000.
    EXPECT_NEAR(area({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true}, CapsStyle::ROUND), 4000, 0.01);
    // The way back lies on top of the way out, but triangle areas are summed, so both count: (100
    // + 99) * 10.
    EXPECT_NEAR(area({{{0, 0}, {100, 0}, {1, 0}}}, CapsStyle::NONE), 1990, 0.01) << "A hairpin has no endless mitre";
}

TEST(CommandsToSvg, WritesAnElementForEachSpriteThatDraws) {
    const LineStyle line{3, 0x00ff80, 0.5f, false, CapsStyle::ROUND, 4};
    // The first sprite sets styles without drawing and gets no element, so five sprites give four.
    // Negative sizes are turned round: x 5 with width -10 is written as x -5 with width 10. The
    // quadratic curve becomes a cubic one, with control points two thirds of the way to (3, 3).
    const SvgMapCommands map{30,
                             20,
                             0,
                             {{{line, BeginFill{1}, EndFill{}}},
                              {{LineStyle{.width = NAN}, BeginFill{1, 0}, DrawRoundRect{5, 0, -10, 2, -1, 1e-5f}}},
                              {{line, BeginFill{1}, DrawPath{{MOVE_TO, CURVE_TO}, {0, 0, 3, 3, 6, 0}}}, Tid(5)},
                              {{BeginFill{1}, DrawEllipse{4, 4, -2, 6}}, {}, "Asia"},
                              {{DrawCircle{1, 2, -3}, MoveTo{1, 2}, LineTo{3, 4}}}}};
    // The overrides replace the fills of sprites that have a territory or bonus link id. The
    // others keep their own and are numbered obj1 and obj2.
    const CommandsToSvg::Overrides overrides{.Fill = [](TerritoryIDType) { return CommandsToSvg::SvgColor{0xffffff}; },
                                             .BonusLinkFill =
                                                 [](const std::string&) {
                                                     return CommandsToSvg::SvgColor{0xff0000, 0.25f};
                                                 }};
    const XmlDocument document = CommandsToSvg::Go(map, overrides);
    std::vector<std::string> elements;
    for (const XmlElement element : document.Root().Children()) {
        std::string text = element.ToString();
        // Cuts off the opening bracket and whatever follows the last quote. If that quote is at
        // index n, n characters counted from index 1 end exactly on it.
        elements.push_back(text.substr(1, text.rfind('"')));
    }
    EXPECT_THAT(elements,
                testing::ElementsAre(
                    R"(rect x="-5" y="0" width="10" height="2" rx="1" ry="1E-05" style="fill:none" id="obj1")",
                    R"(path d="M 0 0 C 1.99998 1.99998 4 2 6 0" style="stroke-width:1;stroke:#00FF80;)"
                    R"(stroke-linecap:round;stroke-miterlimit:4;stroke-opacity:0.5;fill:#FFFFFF;fill-opacity:1;)"
                    R"(fill-rule:evenodd" id="Territory_5")",
                    R"(ellipse cx="3" cy="7" rx="1" ry="3" style="fill:#FF0000;fill-opacity:0.25" id="BonusLink_Asia")",
                    R"(path cx="1" cy="2" r="3" d="M 1 2 L 3 4" style="fill:none" id="obj2")"));
    EXPECT_EQ(ReadSvg(document.ToString()).Shapes.size(), 4u);

    const auto bounds = CommandsToBounds::Go(map);
    // Only sprites with an id of their own have an entry here.
    EXPECT_EQ(bounds.size(), 2u);
    // The curve's control points reach down to y = 2, and the line width of 3 is added around
    // them, which gives 5 at the bottom.
    EXPECT_EQ(bounds.at("Territory_5"), (RectangleVM{-3, -3, 9, 5}));
    EXPECT_EQ(bounds.at("BonusLink_Asia"), (RectangleVM{2, 4, 4, 10}));
    // A line needs two coordinates, and the path supplies one.
    EXPECT_ANY_THROW(CommandsToSvg::Go({.Sprites = {{{DrawPath{{LINE_TO}, {1}}}}}}));
}

}  // namespace
}  // namespace quorvel::test
