#include "shared/model/map/territory_index_image.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel {

std::string TerritoryIndexImage::PathOf(MapIDType mapID) {
    return fmt::format("Maps/{}_territories.bin", mapID);
}

std::optional<TerritoryIDType> TerritoryIndexImage::TerritoryAt(int x, int y) const {
    const std::uint16_t index = IndexAt(x, y);
    if (index == 0) {
        return std::nullopt;
    }
    return Territories[index - 1];
}

void TerritoryIndexImage::Fields(BinaryIO& io) {
    io(Width, Height, Territories, Indexes);
}

TerritoryIndexImage TerritoryIndexImage::Read(ByteSpan expanded) {
    return Read(expanded, Serializer::CurrentVersion);
}

TerritoryIndexImage TerritoryIndexImage::Read(ByteSpan expanded, std::uint16_t version) {
    auto image = DeserializeBinaryHelper<TerritoryIndexImage>(expanded, version);
    Assert::Fatal(image.Width > 0 && image.Height > 0 && image.Width <= 8192 && image.Height <= 8192,
                  "A territory picture of {} x {} pixels", image.Width, image.Height);
    Assert::Fatal(image.Indexes.size() ==
                      std::size_t{2} * static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height),
                  "A territory picture's pixels do not fill it");
    Assert::Fatal(image.Territories.size() <= kMostTerritories, "A territory picture of too many territories");
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            Assert::Fatal(image.IndexAt(x, y) <= image.Territories.size(), "A territory picture names no territory");
        }
    }
    return image;
}

}  // namespace quorvel
