#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/map/vision/svg/svg_reader.hpp"
#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/random.hpp"
#include "tests/support/maps/designed_maps.hpp"

namespace quorvel {
namespace {

constexpr int kFiles = 2000;

/// Pieces that parsers trip on, spliced in at random.
constexpr std::string_view kTokens[] = {"<",
                                        ">",
                                        "\"",
                                        "'",
                                        "</svg>",
                                        "<g>",
                                        "<path d=\"",
                                        "id=\"Territory_",
                                        "-",
                                        "e99",
                                        "1e-45",
                                        "NaN",
                                        "inf",
                                        "999999999",
                                        "M",
                                        "C0 0 0",
                                        "z",
                                        std::string_view("\0", 1),
                                        "&amp;",
                                        "&#x0;",
                                        "transform=\"matrix(",
                                        "scale(0)",
                                        "<!--",
                                        "]]>",
                                        "<use href=\"#Territory_1\"/>",
                                        "stroke-width=\"1e30\"",
                                        "width=\"-5\"",
                                        "\xff\xfe",
                                        "BonusLink_"};

/// Flips, cuts, repeats and splices bytes, from one to four times.
std::string Mutate(std::string text, Rng& rng) {
    const int edits = 1 + rng.Next(4);
    for (int edit = 0; edit < edits && !text.empty(); ++edit) {
        const auto at = static_cast<std::size_t>(rng.Next(static_cast<int>(text.size())));
        switch (rng.Next(5)) {
            case 0: text[at] = static_cast<char>(text[at] ^ (1 << rng.Next(8))); break;
            case 1: text.erase(at, static_cast<std::size_t>(1 + rng.Next(64))); break;
            case 2: text.resize(at); break;
            case 3: {
                const std::string repeated = text.substr(at, static_cast<std::size_t>(1 + rng.Next(200)));
                text.insert(at, repeated);
                break;
            }
            default: {
                const std::string_view token = kTokens[rng.Next(static_cast<int>(std::size(kTokens)))];
                text.insert(at, token);
                break;
            }
        }
    }
    return text;
}

/// Each outcome: what was read, or the message of why not. A failure without a message counts as a fault.
struct Tally {
    int Read = 0;
    int Refused = 0;
    std::vector<std::string> Silent;

    void Refuse(const std::exception& error, std::string_view what) {
        ++Refused;
        if (std::string_view(error.what()).empty()) {
            Silent.emplace_back(what);
        }
    }
};

const std::string& SeedSvg() {
    static const std::string svg = [] {
        std::string text = test::DesignedGrid(3, 2, 3).Svg;
        // Groups, transforms, curves and a clone, as drawing programs save them.
        text.insert(
            text.size() - 6,
            R"svg(<g id="Territory_7" transform="translate(10 5) rotate(3)"><path fill="#c0ffee" )svg"
            R"svg(d="M300 30c20-10 40 10 30 30s-40 20-30-30z"/></g><defs><path id="shape" d="M0 0h5v5z"/></defs>)svg"
            R"svg(<use href="#shape" x="400" y="40"/><ellipse id="BonusLink_Far" cx="50" cy="200" rx="9" ry="5"/>)svg");
        return text;
    }();
    return svg;
}

TEST(DesignFilesFuzz, MutatedDrawingsAreReadOrRefusedWithAMessage) {
    Rng rng(20261229);
    Tally tally;
    MapDetails map = test::DesignedGrid(3, 2, 3).Details;
    map.Territories[TerritoryIDType(7)] = TerritoryDetails{.ID = TerritoryIDType(7), .Name = "Grouped"};
    ASSERT_NO_THROW(MapTessellation::Go(map, SvgToCommands(SeedSvg(), 1), MapVisionType::UCustom));
    for (int i = 0; i < kFiles; ++i) {
        const std::string svg = Mutate(SeedSvg(), rng);
        try {
            const SvgMapCommands commands = SvgToCommands(svg, 1);
            MapTessellation::Go(map, commands, i % 4 == 0 ? MapVisionType::ThreeD : MapVisionType::UCustom);
            ++tally.Read;
        } catch (const std::exception& error) {
            tally.Refuse(error, svg);
        }
    }
    EXPECT_TRUE(tally.Silent.empty()) << "refused without a message: " << tally.Silent.front();
    EXPECT_EQ(tally.Read + tally.Refused, kFiles);
    // Both outcomes occur, so the mutations neither always break nor never touch what matters.
    EXPECT_GT(tally.Read, kFiles / 20);
    EXPECT_GT(tally.Refused, kFiles / 10);
}

TEST(DesignFilesFuzz, MutatedDesignMetadataIsReadOrRefusedWithAMessage) {
    MapDesignMetadata design;
    design.MainHeightmapOpt = MapDesignHeightmapMetadata{3, Bytes(64, 200), 8, 8};
    design.TerrainHeightmapOpt = MapDesignHeightmapMetadata{2, Bytes(16, 90), 4, 4};
    design.TerrainTextureImageOpt = Bytes{1, 2, 3, 4, 5};
    design.TerrainTextureStrength = 30;
    design.MainTessellationLengthThreshold = 12;
    design.BackingTessellationLengthThreshold = 20;
    const Bytes seed = SerializeBinaryHelper(design);
    const SvgMapCommands drawing = SvgToCommands(test::DesignedGrid(2, 2).Svg, 1);
    const MapDetails map = test::DesignedGrid(2, 2).Details;

    Rng rng(7);
    Tally tally;
    for (int i = 0; i < kFiles; ++i) {
        const std::string mutated = Mutate(std::string(seed.begin(), seed.end()), rng);
        const Bytes bytes(mutated.begin(), mutated.end());
        try {
            const auto read = DeserializeBinaryHelper<MapDesignMetadata>(bytes);
            // What the designer would tessellate with it, when the record claims a grid it can afford.
            if (i % 8 == 0) {
                MapTessellation::Go(map, drawing, MapVisionType::ThreeD, read);
            }
            ++tally.Read;
        } catch (const std::exception& error) {
            tally.Refuse(error, fmt::format("{:02x}", fmt::join(bytes, " ")));
        }
    }
    EXPECT_TRUE(tally.Silent.empty()) << "refused without a message: " << tally.Silent.front();
    EXPECT_GT(tally.Refused, kFiles / 10);
}

}  // namespace
}  // namespace quorvel
