#include "shared/protocol/map_design/territory_index_painting.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel::test {
namespace {

/// A path of closed squares, each given by its corners in the order they are walked.
DrawPath Squares(std::initializer_list<std::array<float, 3>> squares, GraphicsPathWinding winding,
                 bool clockwise = true) {
    DrawPath path{.winding = winding};
    for (const auto [x, y, side] : squares) {
        const float far = clockwise ? side : 0;
        const float near = clockwise ? 0 : side;
        path.commands.insert(path.commands.end(), {GraphicsPathCommand::MOVE_TO, GraphicsPathCommand::LINE_TO,
                                                   GraphicsPathCommand::LINE_TO, GraphicsPathCommand::LINE_TO});
        path.data.insert(path.data.end(), {x, y, x + far, y + near, x + side, y + side, x + near, y + far});
    }
    return path;
}

FlattenedSprite TerritorySprite(int id, DrawPath path) {
    return {.DrawCommands = {BeginFill{}, std::move(path), EndFill{}}, .TerritoryID = TerritoryIDType(id)};
}

/// The territory at a point of a 100 x 100 drawing, which lies at 256 + 6.08 x, 16 + 6.08 y of the picture.
std::optional<TerritoryIDType> At(const TerritoryIndexImage& image, double x, double y) {
    return image.TerritoryAt(static_cast<int>(256 + 6.08 * x), static_cast<int>(16 + 6.08 * y));
}

TEST(TerritoryIndexPainting, FillsEachOutlineByItsRuleWithLaterShapesOnTop) {
    SvgMapCommands drawing{.Width = 100, .Height = 100};
    drawing.Sprites.push_back(TerritorySprite(7, Squares({{10, 10, 40}}, GraphicsPathWinding::NON_ZERO)));
    // A ring: the hole is left open by the even-odd rule, and filled by the non-zero rule when both squares run the
    // same way.
    drawing.Sprites.push_back(TerritorySprite(9, Squares({{0, 0, 100}, {25, 25, 50}}, GraphicsPathWinding::EVEN_ODD)));
    drawing.Sprites.push_back({.DrawCommands = {Squares({{90, 0, 10}}, GraphicsPathWinding::NON_ZERO)}});
    drawing.Sprites.push_back(
        {.DrawCommands = {Squares({{0, 90, 10}}, GraphicsPathWinding::NON_ZERO)}, .BonusLinkName = "North"});

    const TerritoryIndexImage image = PaintTerritoryIndex(drawing);
    EXPECT_EQ(image.Width, 1120);
    EXPECT_EQ(image.Height, 640);
    EXPECT_THAT(image.Territories, testing::ElementsAre(TerritoryIDType(7), TerritoryIDType(9)));
    EXPECT_EQ(At(image, 15, 15), TerritoryIDType(9));  // the ring over the square
    EXPECT_EQ(At(image, 30, 30), TerritoryIDType(7));  // in the ring's hole
    EXPECT_EQ(At(image, 60, 60), std::nullopt);        // the hole, over nothing
    EXPECT_EQ(At(image, 80, 10), TerritoryIDType(9));
    // Decorations and bonus links name no territory.
    EXPECT_EQ(At(image, 95, 95), TerritoryIDType(9));
    EXPECT_EQ(image.TerritoryAt(0, 0), std::nullopt);
    EXPECT_EQ(image.TerritoryAt(1119, 639), std::nullopt);
    // The first and last columns and rows whose middles the square alone covers: 256 + 60.8 to 256 + 304, and
    // 16 + 60.8 to 16 + 304.
    const TerritoryIndexImage square =
        PaintTerritoryIndex({.Width = 100, .Height = 100, .Sprites = {drawing.Sprites[0]}});
    EXPECT_EQ(square.TerritoryAt(316, 200), std::nullopt);
    EXPECT_EQ(square.TerritoryAt(317, 200), TerritoryIDType(7));
    EXPECT_EQ(square.TerritoryAt(559, 200), TerritoryIDType(7));
    EXPECT_EQ(square.TerritoryAt(560, 200), std::nullopt);
    EXPECT_EQ(square.TerritoryAt(400, 76), std::nullopt);
    EXPECT_EQ(square.TerritoryAt(400, 77), TerritoryIDType(7));

    drawing.Sprites[1] = TerritorySprite(9, Squares({{0, 0, 100}, {25, 25, 50}}, GraphicsPathWinding::NON_ZERO));
    EXPECT_EQ(At(PaintTerritoryIndex(drawing), 60, 60), TerritoryIDType(9));
    drawing.Sprites[1] = TerritorySprite(9, Squares({{0, 0, 100}}, GraphicsPathWinding::NON_ZERO));
    drawing.Sprites.push_back(TerritorySprite(11, Squares({{25, 25, 50}}, GraphicsPathWinding::NON_ZERO, false)));
    EXPECT_EQ(At(PaintTerritoryIndex(drawing), 60, 60), TerritoryIDType(11));
}

TEST(TerritoryIndexPainting, KeepsOutlinesFarOffThePictureWithinItAndRefusesWhatWouldCostTooMuch) {
    SvgMapCommands drawing{.Width = 100, .Height = 100};
    drawing.Sprites.push_back(TerritorySprite(1, Squares({{-1e30f, -1e30f, 3e30f}}, GraphicsPathWinding::NON_ZERO)));
    const TerritoryIndexImage image = PaintTerritoryIndex(drawing);
    EXPECT_EQ(image.TerritoryAt(0, 0), TerritoryIDType(1));
    EXPECT_EQ(image.TerritoryAt(1119, 639), TerritoryIDType(1));
    EXPECT_THROW(PaintTerritoryIndex(SvgMapCommands{}), AssertFailedException);

    // Each territory over the whole drawing, 608 pixels square: 110 of them are some 40 million pixels to write.
    drawing.Sprites.clear();
    for (int id = 1; id <= 120; ++id) {
        drawing.Sprites.push_back(TerritorySprite(id, Squares({{0, 0, 100}}, GraphicsPathWinding::NON_ZERO)));
    }
    EXPECT_THAT([&] { PaintTerritoryIndex(drawing); },
                testing::ThrowsMessage<FormatError>(testing::HasSubstr("too intricate for a territory picture")));
    drawing.Sprites.resize(100);
    EXPECT_EQ(PaintTerritoryIndex(drawing).TerritoryAt(560, 320), TerritoryIDType(100));
}

}  // namespace
}  // namespace quorvel::test
