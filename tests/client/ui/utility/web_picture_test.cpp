#include "client/ui/utility/web_picture.hpp"

#include <gmock/gmock.h>

#include "engine/graphics/bitmap.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xffffffff;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

Bytes Png(int width = 3, int height = 2) {
    return engine::Bitmap({width, height}, {200, 10, 10, 255}).EncodePng();
}

/// A real picture whose header claims another size, with a checksum that matches the claim.
Bytes Claiming(int width, int height) {
    Bytes bytes = Png();
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    };
    put(16, width);
    put(20, height);
    put(29, Crc32(std::span(bytes).subspan(12, 17)));
    return bytes;
}

TEST(WebPicture, OnlyAWholePictureOfASensibleSizeIsDecoded) {
    const Bytes png = Png();
    const Bytes jpeg = engine::Bitmap({4, 4}, {1, 2, 3, 255}).EncodeJpeg();
    Bytes paddedJpeg = jpeg;
    paddedJpeg.insert(paddedJpeg.end(), 8, 0);
    const auto cut = [](const Bytes& bytes, std::size_t less) { return Bytes(bytes.begin(), bytes.end() - less); };
    const Bytes gif = {'G',  'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0, 0, 0xff, 0xff,
                       0xff, 0x2c, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, 0x3b};
    const std::pair<Bytes, std::optional<std::string_view>> cases[] = {
        {png, std::nullopt},
        {jpeg, std::nullopt},
        {paddedJpeg, std::nullopt},
        {gif, std::nullopt},
        {Claiming(100000, 100000), "too large"},
        {Claiming(5000, 10), "too large"},
        {Claiming(4096, 4096 + 1), "too large"},
        {cut(png, 12), "damaged"},
        {cut(png, png.size() / 2), "damaged"},
        {cut(jpeg, 2), "damaged"},
        {cut(gif, 1), "damaged"},
        {Bytes(png.begin(), png.begin() + 8), "damaged"},
        {Bytes{'<', 'h', 't', 'm', 'l', '>'}, "not a PNG, JPEG or GIF"},
        {Bytes{'B', 'M', 0, 0, 0, 0}, "not a PNG, JPEG or GIF"},
        {Bytes{}, "not a PNG, JPEG or GIF"},
        {Bytes(5 << 20, 0), "too large"},
    };
    for (const auto& [bytes, refusal] : cases) {
        const std::optional<std::string> got = WebPicture::Refusal(bytes);
        if (refusal) {
            ASSERT_TRUE(got) << *refusal;
            EXPECT_THAT(*got, HasSubstr(*refusal));
        } else {
            EXPECT_EQ(got, std::nullopt);
        }
    }
    EXPECT_EQ(WebPicture::Refusal(Png(40, 40), {.MaxSide = 32}), "The picture is too large to show.");
}

struct WebPictureFetch : testing::Test, test::TestClient {};

TEST_F(WebPictureFetch, AnAddressOnThisMachineOrAnotherSchemeIsNeverFetched) {
    for (const std::string url : {"http://127.0.0.1:9/a.png", "http://localhost:9/a.png", "http://10.0.0.1:9/a.png",
                                  "file:///etc/passwd", "ftp://example.org/a.png"}) {
        std::optional<std::string> refused;
        WebPicture::Fetch(
            url, [](engine::Bitmap) { ADD_FAILURE(); }, [&](std::string reason) { refused = reason; });
        Ui.WaitUntil([&] { return refused.has_value(); });
        EXPECT_THAT(*refused, testing::AnyOf(HasSubstr("public internet"), HasSubstr("not a PNG"))) << url;
    }
}

}  // namespace
}  // namespace quorvel
