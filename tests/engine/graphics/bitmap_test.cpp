#include "engine/graphics/bitmap.hpp"

#include <gtest/gtest.h>

namespace quorvel::engine {
namespace {

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};

TEST(Bitmap, SvgIsDrawnAtItsScaleWithRowZeroAtTheBottom) {
    const auto picture = Bitmap::FromSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2">
        <rect width="2" height="1" fill="red"/></svg>)",
                                         2);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Size(), Vector2Int(8, 4));
    EXPECT_EQ(picture->At(0, 3), kRed);
    EXPECT_EQ(picture->At(0, 0).A, 0);

    EXPECT_FALSE(Bitmap::FromSvg("<svg"));
    EXPECT_FALSE(Bitmap::FromSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="90000" height="90000"/>)"));
}

TEST(Bitmap, DecodesPngExactlyAndJpegNearly) {
    Bitmap picture({16, 8}, kRed);
    EXPECT_GT(Bitmap::Decode(picture.EncodeJpeg())->At(3, 3).R, 250);
    picture.At(1, 0) = {10, 20, 30, 40};
    EXPECT_EQ(Bitmap::Decode(picture.EncodePng()), picture);
}

TEST(Bitmap, RefusesWhatIsTooLargeDamagedOrOfAnotherFormat) {
    const std::vector<std::uint8_t> png = Bitmap({40, 10}, kRed).EncodePng();
    EXPECT_TRUE(Bitmap::Decode(png, {.MaxSide = 40, .MaxPixels = 400}));
    EXPECT_FALSE(Bitmap::Decode(png, {.MaxSide = 39}));
    EXPECT_FALSE(Bitmap::Decode(png, {.MaxPixels = 399}));
    EXPECT_FALSE(Bitmap::Decode(std::span(png).first(png.size() / 2)));
    EXPECT_FALSE(Bitmap::Decode({}));

    const std::string_view portableBitmap = "P1\n1 1\n0\n";
    EXPECT_FALSE(Bitmap::Decode(std::vector<std::uint8_t>(portableBitmap.begin(), portableBitmap.end())));
}

TEST(Bitmap, PasteDropsWhatFallsOutside) {
    Bitmap picture({3, 3}, kRed);
    picture.Paste(Bitmap({2, 2}, kBlue), {-1, 2});
    picture.Paste(Bitmap({2, 2}, kBlue), {7, 0});
    EXPECT_EQ(std::ranges::count(picture.Pixels(), kBlue), 1);
    EXPECT_EQ(picture.At(0, 2), kBlue);
    EXPECT_ANY_THROW(picture.At(3, 0));
}

}  // namespace
}  // namespace quorvel::engine
