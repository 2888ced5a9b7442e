#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "client/map/vision/svg/svg_reader.hpp"
#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "tests/support/maps/designed_maps.hpp"

// A designer's map as large as the server takes, 4,000 territories in 3500 by 2500 pixels, tessellated on the device
// from its SVG drawing as the designer does when the server has no vision of it. The targets: 5 s and 1 GB.
namespace quorvel::bench {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 50;
constexpr float kCell = 40;
/// As many points to a territory's outline as the server's limit of 3,000,000 characters leaves room for.
constexpr int kPointsPerSide = 12;

const test::DesignedMap& BigDesign() {
    static const test::DesignedMap design = test::DesignedGrid(kColumns, kRows, 10, kCell, kPointsPerSide);
    return design;
}

/// The most memory the process has held so far, in bytes.
double PeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

void Tessellate(benchmark::State& state, MapVisionType type) {
    const test::DesignedMap& design = BigDesign();
    std::size_t drawn = 0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        const SvgMapCommands commands = SvgToCommands(design.Svg, 1);
        const auto vision = MapTessellation::Go(design.Details, commands, type);
        drawn = 0;
        vertices = 0;
        for (const SVGAsset& asset : vision->Assets()) {
            drawn += asset.svgObjects.size();
            vertices += asset.mesh.Vertices.size();
        }
        benchmark::DoNotOptimize(vision);
    }
    // Territories and bonus links, each with its own object in the vision.
    state.counters["objects"] = static_cast<double>(drawn);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["svg_chars"] = static_cast<double>(design.Svg.size());
    state.counters["territories"] = static_cast<double>(design.Details.Territories.size());
    state.counters["peak_MB"] = PeakBytes() / 1e6;
}

void DesignTessellate4000Territories(benchmark::State& state) {
    Tessellate(state, MapVisionType::UCustom);
}

void DesignTessellate4000Territories3d(benchmark::State& state) {
    Tessellate(state, MapVisionType::ThreeD);
}

}  // namespace

BENCHMARK(DesignTessellate4000Territories)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DesignTessellate4000Territories3d)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace quorvel::bench
