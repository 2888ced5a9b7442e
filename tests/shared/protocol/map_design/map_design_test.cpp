#include <map>

#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"
#include "shared/protocol/map_design/svg_reader.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using test::ExpectWire;
using test::Hex;
using testing::StrEq;
using testing::ThrowsMessage;

/// Spells floats: the capitals G to L stand for 1 to 6, N for NaN and Z for infinity.
std::string WithFloats(std::string_view words) {
    const std::map<char, std::string> kFloats{{'G', "0000803F"}, {'H', "00000040"}, {'I', "00004040"},
                                              {'J', "00008040"}, {'K', "0000A040"}, {'L', "0000C040"},
                                              {'N', "0000C07F"}, {'Z', "0000807F"}};
    std::string spelt;
    for (const char letter : words) {
        spelt += kFloats.contains(letter) ? kFloats.at(letter) : std::string(1, letter);
    }
    return spelt;
}

template <class T>
T Read(std::string_view words) {
    return DeserializeBinaryHelper<T>(Hex(WithFloats(words)));
}

TEST(SvgMapCommands, EachCommandStreamsItsFieldsAlphabetically) {
    using enum GraphicsPathCommand;
    const std::pair<SpriteGraphicsCommand, std::string_view> kCommands[] = {
        {DrawRoundRect{1, 2, 3, 4, 5, 6}, "01 J K L I G H"},
        {DrawRect{1, 2, 3, 4}, "02 J I G H"},
        {EndFill{}, "03"},
        {MoveTo{1, 2}, "04 G H"},
        {LineTo{1, 2}, "05 G H"},
        {DrawCircle{1, 2, 3}, "06 G H I"},
        {DrawEllipse{1, 2, 3, 4}, "07 J I G H"},
        {BeginFill{0x112233, 1}, "08 G 33221100"},
        {LineStyle{2, 255, 1, true, CapsStyle::SQUARE, 4}, "0A #255 J 01 02 G H"},
        {DrawPath{{MOVE_TO, CURVE_TO}, {1, 2, 3, 4, 5, 6}, GraphicsPathWinding::NON_ZERO},
         "0B 01 #2 01 03 01 #6 G H I J K L 02"},
    };
    for (const auto& [command, words] : kCommands) {
        ExpectWire(command, WithFloats(words));
    }
}

TEST(SvgMapCommands, SpritesAreNamedForWhatTheyShow) {
    const SvgMapCommands map{.Width = 30,
                             .Height = 20,
                             .VisionRevision = 7,
                             .Sprites = {{{EndFill{}}, TerritoryIDType(5), "x"}, {.BonusLinkName = "Asia"}, {}}};
    ExpectWire(map, "#20 01 #3  01 01 'x' 01 #1 01 03 01 #5  01 01 'Asia' 01 #0 00  01 00 01 #0 00  #7 #30");
    EXPECT_EQ(map.Sprites[0].ID(), "Territory_5");
    EXPECT_EQ(map.Sprites[1].ID(), "BonusLink_Asia");
    EXPECT_EQ(map.Sprites[2].ID(), std::nullopt);
}

TEST(SvgMapCommands, WhatIsAbsentReadsAsEmpty) {
    EXPECT_TRUE(Read<SvgMapCommands>("#1 00 #1 #1").Sprites.empty());
    EXPECT_THAT(Read<SvgMapCommands>("#1 01 #2 00 01 00 01 #-1 00 #1 #1").Sprites,
                testing::ElementsAre(FlattenedSprite()));
    EXPECT_EQ(Read<SpriteGraphicsCommand>("0B 00 00 01"), SpriteGraphicsCommand(DrawPath()));
}

TEST(SvgMapCommands, DamageIsRefused) {
    EXPECT_THAT([] { Read<SpriteGraphicsCommand>("09"); }, ThrowsMessage<std::exception>(StrEq("Unexpected token 9")));
    for (const char* command :
         {"04 N G", "06 G G Z", "0B 00 01 #1 N 01", "0B 01 #1 04 01 #2 G H 01", "0B 01 #1 07 01 #2 G H 01"}) {
        EXPECT_THROW(Read<SpriteGraphicsCommand>(command), FormatError) << command;
    }
    EXPECT_THROW(Read<SvgMapCommands>("#-1 00 #1 #1"), FormatError);
    EXPECT_THROW(Read<SvgMapCommands>("#1 00 #1 #2000000000"), FormatError);
    EXPECT_THROW(Read<SvgMapCommands>("#1 01 #2000000000 #1 #1"), EndOfDataException);
}

// A drawing's ids reach the errors that a map maker, the map tool and the server's check show: what they hold of
// control characters, terminal escapes and direction marks is written out.
TEST(SvgMapCommands, IdsInErrorsAreShownLiterally) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(<svg width="9" height="9"><path id="Territory_1&#x1B;[2J&#x7;" d="M0 0 Q"/></svg>)",
         R"(In <path id="Territory_1\x1B[2J\x07">: Expected a number)"},
        {R"(<svg width="9" height="9"><rect id="Territory_&#x202E;x&#xA;" width="5" height="5"/></svg>)",
         R"(The id "Territory_\u{202E}x\n" does not end in a territory's number)"},
        {R"(<svg width="9" height="9"><rect id="BonusLink_&#x1B;a" width="5" height="5"/>)"
         R"(<rect id="BonusLink_&#x1B;a" width="4" height="4"/></svg>)",
         R"(More than one element has the id "BonusLink_\x1Ba")"},
    };
    for (const auto& [svg, message] : cases) {
        EXPECT_THAT([&] { SvgToCommands(svg); }, ThrowsMessage<std::exception>(testing::HasSubstr(message))) << svg;
    }
}

TEST(MapDesignMetadata, TravelsWithoutItsBackgroundImages) {
    ExpectWire(MapDesignMetadata(), "#0 00 #0 00 00 00");
    const MapDesignMetadata design{
        .BackgroundImageOpt = std::vector<Bytes>{{1}},
        .MainHeightmapOpt = {{.MaxHeight = 1, .PixelData = Bytes{7, 8}, .Width = 2, .Height = 1}},
        .TerrainHeightmapOpt = {{.MaxHeight = 2}},
        .TerrainTextureImageOpt = Bytes{9},
        .TerrainTextureStrength = 50,
        .MainTessellationLengthThreshold = 3,
        .BackingTessellationLengthThreshold = 4};
    ExpectWire(design, WithFloats("J 01 #1 G 01 #2 0708 #2  I 01 #0 H 00 #0  01 #1 09 32"));
}

TEST(MapDesignMetadata, StoredValuesCannotAskForAnEndlessGrid) {
    const auto lengths = [](float main, float backing) {
        const MapDesignMetadata design{.MainTessellationLengthThreshold = main,
                                       .BackingTessellationLengthThreshold = backing};
        return std::vector{design.MainGridLength(), design.BackingGridLength()};
    };
    EXPECT_THAT(lengths(1e-9F, 12), testing::ElementsAre(2, 12));
    EXPECT_THAT(lengths(-3, 0), testing::Each(std::nullopt));
    EXPECT_THROW(Read<MapDesignMetadata>("N 00 G 00 00 00"), FormatError);
    for (const char* heightmap : {"#1 Z 00 #1", "#-1 G 00 #1", "#65536 G 01 #1 00 #65536"}) {
        EXPECT_THROW(Read<MapDesignHeightmapMetadata>(heightmap), FormatError) << heightmap;
    }
}

TEST(MapDesignHeightmapMetadata, RepeatsItsEdges) {
    MapDesignHeightmapMetadata heightmap{.PixelData = Bytes{1, 2, 3, 4, 5, 6}, .Width = 3, .Height = 2};
    EXPECT_EQ(heightmap.GetPixel(1, 1), 5);
    EXPECT_EQ(heightmap.GetPixel(-5, 1), 4);
    EXPECT_EQ(heightmap.GetPixel(2, -1), 3);
    EXPECT_EQ(heightmap.GetPixel(13, 12), 6);
    heightmap.Height = 3;
    EXPECT_THAT([&] { heightmap.GetPixel(-1, 9); },
                ThrowsMessage<std::out_of_range>(StrEq("Out of range at -1,9, size=3 3 len=6")));
    EXPECT_THROW(MapDesignHeightmapMetadata().GetPixel(0, 0), std::out_of_range);
}

}  // namespace
}  // namespace quorvel
