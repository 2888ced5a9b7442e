#include "shared/model/map/territory_index_image.hpp"

#include <functional>

#include <gmock/gmock.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

/// Two territories side by side over a row of sea: 3 x 2 pixels.
TerritoryIndexImage Small() {
    return {.Width = 3, .Height = 2, .Territories = {Tid(70), Tid(5)}, .Indexes = {1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0}};
}

TEST(TerritoryIndexImage, NamesEachPixelsTerritoryAndRefusesAFileThatDisagreesWithItself) {
    const TerritoryIndexImage read = TerritoryIndexImage::Read(SerializeBinaryHelper(Small()));
    EXPECT_EQ(read.TerritoryAt(0, 0), Tid(70));
    EXPECT_EQ(read.TerritoryAt(1, 0), Tid(70));
    EXPECT_EQ(read.TerritoryAt(2, 0), Tid(5));
    EXPECT_EQ(read.TerritoryAt(1, 1), std::nullopt);

    const std::pair<const char*, std::function<void(TerritoryIndexImage&)>> damaged[] = {
        {"a pixel too few", [](TerritoryIndexImage& image) { image.Indexes.resize(10); }},
        {"an index past the territories", [](TerritoryIndexImage& image) { image.Indexes[4] = 3; }},
        {"an index past them in its high byte", [](TerritoryIndexImage& image) { image.Indexes[1] = 1; }},
        {"no width", [](TerritoryIndexImage& image) { image.Width = 0, image.Indexes.clear(); }},
        {"a width past the largest", [](TerritoryIndexImage& image) { image.Width = 9000, image.Height = 1; }},
    };
    for (const auto& [what, damage] : damaged) {
        TerritoryIndexImage image = Small();
        damage(image);
        EXPECT_THROW(TerritoryIndexImage::Read(SerializeBinaryHelper(image)), AssertFailedException) << what;
    }
}

}  // namespace
}  // namespace quorvel::test
