// The map designer's record of a map's 3D look (heightmaps, textures and the grid lengths), as the server stores it
// and hands it back, applied to a drawing as the designer does before it uploads a vision.
#include <optional>

#include "client/map/vision/svg/svg_reader.hpp"
#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/small_drawing.hpp"
#include "tests/fuzz/vision_read_back.hpp"

using namespace quorvel;

namespace {

struct Drawing {
    MapDetails Details;
    SvgMapCommands Commands;
};

const Drawing& Small() {
    static const Drawing drawing = [] {
        const fuzz::SmallDrawing map = fuzz::MakeSmallDrawing(4);
        return Drawing{map.Details, SvgToCommands(map.Svg, 1)};
    }();
    return drawing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<MapDesignMetadata> design;
    fuzz::Refused<FormatError, EndOfDataException, InvalidOperationException, std::out_of_range>(
        [&] { design = DeserializeBinaryHelper<MapDesignMetadata>(fuzz::Bytes(data, size)); });
    if (!design) {
        return 0;
    }
    for (const auto* heightmap : {&design->MainHeightmapOpt, &design->TerrainHeightmapOpt}) {
        if (*heightmap && (*heightmap)->HasPixels()) {
            const MapDesignHeightmapMetadata& pixels = **heightmap;
            // Beyond the edges too, as the relief samples it.
            for (const int x : {-1, 0, pixels.Width - 1, pixels.Width}) {
                for (const int y : {-1, 0, pixels.Height - 1, pixels.Height}) {
                    pixels.GetPixel(x, y);
                }
            }
        }
    }
    fuzz::Check(!design->MainGridLength() || *design->MainGridLength() >= MapDesignMetadata::MinLengthThreshold,
                "the grid is never finer than the designer's least length");
    fuzz::Check(!design->BackingGridLength() || *design->BackingGridLength() >= MapDesignMetadata::MinLengthThreshold,
                "the ground's grid is never finer than the designer's least length");
    std::shared_ptr<const VantorCustomVision> vision;
    fuzz::Refused<FormatError>(
        [&] { vision = MapTessellation::Go(Small().Details, Small().Commands, MapVisionType::ThreeD, *design); });
    if (vision) {
        fuzz::ReadsBack(*vision);
    }
    SerializeBinaryHelper(*design);
    return 0;
}
