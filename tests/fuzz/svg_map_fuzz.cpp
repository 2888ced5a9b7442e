// A map's drawing as its author uploads it from a drawing program: read, turned into drawing commands, and cut into
// triangles for the flat and the 3D view, as the server and the map designer do.
#include <optional>
#include <stdexcept>

#include "client/map/vision/svg/svg_reader.hpp"
#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/small_drawing.hpp"
#include "tests/fuzz/vision_read_back.hpp"

using namespace quorvel;

namespace {

/// Details with the territories of the tests' drawings, which number theirs from 1.
const MapDetails& Details() {
    static const MapDetails map = fuzz::MakeSmallDrawing(6).Details;
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view svg = fuzz::Text(data, size);
    fuzz::Refused<FormatError>([&] { ReadSvg(svg); });
    std::optional<SvgMapCommands> commands;
    fuzz::Refused<FormatError>([&] { commands = SvgToCommands(svg, 1); });
    if (!commands) {
        return 0;
    }
    // The designer works on a drawing with its own map's details: a territory that they lack is a missing key here.
    fuzz::Refused<std::out_of_range>([&] { MapTessellation::MakeSVG(*commands, Details()); });
    for (const MapVisionType type : {MapVisionType::UCustom, MapVisionType::ThreeD}) {
        std::shared_ptr<const VantorCustomVision> vision;
        fuzz::Refused<FormatError, std::out_of_range>(
            [&] { vision = MapTessellation::Go(Details(), *commands, type); });
        if (vision) {
            fuzz::ReadsBack(*vision);
        }
    }
    return 0;
}
