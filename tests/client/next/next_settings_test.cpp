#include <string>

#include <gmock/gmock.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/model/settings/game_settings.hpp"

// A game's settings travel and are kept in the binary form as well as in a saved game's XML: the field that this
// build adds stays out of the current version's form, which every peer and server of this release reads, and is
// there from the next one on.

namespace quorvel::test {
namespace {

constexpr std::uint16_t kThisRelease = Serializer::CurrentVersion;

TEST(NextReleaseSettings, KeepTheNewFieldOutOfThisVersionsFormAndReadItBackInTheNext) {
    GameSettings settings;
    settings.Name = "Time to take a risk";
    const Bytes now = SerializeBinaryHelper(settings, kThisRelease);
    const Bytes next = SerializeBinaryHelper(settings, kThisRelease + 1);

    // The next version's form is this one's and the field after it, a text: the name again.
    BinaryIO field = BinaryIO::Writer(kThisRelease + 1);
    std::string copy = settings.Name;
    field(copy);
    Bytes expected = now;
    const Bytes fieldBytes = field.TakeBytes();
    expected.insert(expected.end(), fieldBytes.begin(), fieldBytes.end());
    EXPECT_EQ(next, expected);
    EXPECT_EQ(DeserializeBinaryHelper<GameSettings>(now, kThisRelease).Name, settings.Name);
    EXPECT_EQ(DeserializeBinaryHelper<GameSettings>(next, kThisRelease + 1).Name, settings.Name);

    Bytes altered = next;
    altered.back() = 'X';
    EXPECT_THROW(DeserializeBinaryHelper<GameSettings>(altered, kThisRelease + 1), FormatError);
}

}  // namespace
}  // namespace quorvel::test
