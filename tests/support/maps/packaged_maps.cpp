/*
 * Gives tests the maps in the build's resource folder, and a painted terrain picture to lay over
 * them. The loaders open the package anew on each call and keep nothing, so two calls for one map
 * give separate objects. InstallPackagedMaps instead hands the same package and vision makers to
 * the client's resources and vision cache, for code that looks maps up there.
 */
#include "tests/support/maps/packaged_maps.hpp"

#include <algorithm>
#include <cmath>

#include "client/map/vision/built_in_vision.hpp"
#include "client/map/vision/format/vision_file.hpp"
#include "client/platform/resources/resources_zk.hpp"
#include "engine/graphics/bitmap.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {

namespace {

/// Smooth noise from 0 to 1 over a lattice of `cell` pixels.
float ValueNoise(int x, int y, int cell, std::uint32_t seed) {
    // Hashes a lattice corner and the seed to a value from 0 to 1. The arithmetic is unsigned, so
    // overflow wraps in a defined way and the picture repeats exactly.
    const auto lattice = [&](int i, int j) {
        std::uint32_t h =
            static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xffff) / 65535.f;
    };
    const int i = x / cell;
    const int j = y / cell;
    // Eases the fraction so that the slope is zero at the lattice lines, which would otherwise
    // show as creases: 0.25 becomes about 0.16.
    const auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    const float fx = smooth(static_cast<float>(x % cell) / static_cast<float>(cell));
    const float fy = smooth(static_cast<float>(y % cell) / static_cast<float>(cell));
    const float bottom = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * fx;
    const float top = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * fx;
    return bottom + (top - bottom) * fy;
}

}  // namespace

Bytes PaintTerrainPicture(engine::Vector2Int size) {
    engine::Bitmap picture(size);
    const auto mix = [](engine::Color32 a, engine::Color32 b, float t) {
        const auto channel = [t](std::uint8_t from, std::uint8_t to) {
            // Clamping lets callers pass weights outside 0 to 1 and keeps the result between the
            // two channels, so it fits a byte.
            return static_cast<std::uint8_t>(std::lround(from + (to - from) * std::clamp(t, 0.f, 1.f)));
        };
        return engine::Color32{channel(a.R, b.R), channel(a.G, b.G), channel(a.B, b.B), 255};
    };
    constexpr engine::Color32 kMeadow{86, 128, 58, 255};
    constexpr engine::Color32 kDryGrass{176, 150, 84, 255};
    constexpr engine::Color32 kRock{122, 112, 104, 255};
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            // The weights add up to 1, so land stays from 0 to 1. Each layer has its own seed, or
            // the patterns would be related.
            const float land =
                0.5f * ValueNoise(x, y, 64, 1) + 0.3f * ValueNoise(x, y, 24, 2) + 0.2f * ValueNoise(x, y, 6, 3);
            const float rock = ValueNoise(x, y, 40, 4);
            // Land up to 0.35 is pure meadow and from about 0.68 pure dry grass; at 0.5 the weight
            // is 0.45.
            engine::Color32 color = mix(kMeadow, kDryGrass, (land - 0.35f) * 3);
            // Rock goes on last, over either grass: it begins above 0.68 and covers fully from
            // 0.88.
            color = mix(color, kRock, (rock - 0.68f) * 5);
            picture.At(x, y) = color;
        }
    }
    return picture.EncodePng();
}

std::shared_ptr<const VantorCustomVision> TexturedVision(MapIDType mapID, std::uint8_t strength, const Bytes& picture) {
    const ResourcePackage package = BuiltResources();
    MapDesignMetadata design;
    design.TerrainTextureImageOpt = picture;
    design.TerrainTextureStrength = strength;
    return MakeBuiltInVisionOfDesign(package.ReadMap(mapID),
                                     package.TryRead(fmt::format("Maps/{}_drawing.bin", mapID)).value(),
                                     MapVisionType::ThreeD, std::move(design));
}

ResourcePackage BuiltResources() {
    return ResourcePackage(BuildDir() / "share" / "quorvel");
}

std::shared_ptr<const MapDetails> PackagedMap(MapIDType mapID) {
    return std::make_shared<const MapDetails>(BuiltResources().ReadMap(mapID));
}

std::shared_ptr<const VantorCustomVision> PackagedVision(MapIDType mapID, MapVisionType type) {
    const ResourcePackage package = BuiltResources();
    // A custom vision is read ready-made from its own file; other types are built from the map's
    // details and its drawing. Either way value() expects the file to be in the package.
    if (type == MapVisionType::UCustom) {
        return GetVantorCustomVision(package.TryRead(fmt::format("Maps/{}.vision", mapID)).value(), type);
    }
    const Bytes drawing = package.TryRead(fmt::format("Maps/{}_drawing.bin", mapID)).value();
    return MakeBuiltInVision(package.ReadMap(mapID), drawing, type);
}

void InstallPackagedMaps(MapVisionType type) {
    ResourcesZk::Init(BuiltResources());
    // The type is captured by value, so the function can outlive this call; it answers the same
    // for every map.
    VisionCacheManager::Init({.VantorVisionType = [type](const MapDetails*) { return type; },
                              .ReadVision = GetVantorCustomVision,
                              .MakeBuiltInVision = MakeBuiltInVision});
}

}  // namespace quorvel::test
