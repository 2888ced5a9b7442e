#include "engine/graphics/bitmap.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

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

/// A grey progressive JPEG of a coefficient to each of its AC scans, one scan more for the DC, and as many again when
/// `refined`, which sends each coefficient's last bit in a scan of its own.
std::vector<std::uint8_t> ProgressiveJpeg(bool refined) {
    constexpr int kSide = 16;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans{{1, {0}, 0, 0, 0, 0}};
    for (int coefficient = 1; coefficient < DCTSIZE2; ++coefficient) {
        scans.push_back({1, {0}, coefficient, coefficient, 0, refined ? 1 : 0});
    }
    for (int coefficient = 1; refined && coefficient < DCTSIZE2; ++coefficient) {
        scans.push_back({1, {0}, coefficient, coefficient, 1, 0});
    }
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            row[x] = static_cast<JSAMPLE>(x * y);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// A JPEG of more scans than the server takes is refused before it is decoded, each scan being decoded over the
// whole picture.
TEST(Bitmap, RefusesAJpegOfMoreScansThanTheServerTakes) {
    const std::vector<std::uint8_t> within = ProgressiveJpeg(false);
    const std::vector<std::uint8_t> beyond = ProgressiveJpeg(true);
    EXPECT_EQ(CountJpegScans(within), 64);
    EXPECT_EQ(CountJpegScans(beyond), kMostJpegScans + 1) << "counting stops past the bound";
    EXPECT_EQ(CountJpegScans(beyond, 200), 127);
    EXPECT_EQ(CountJpegScans(Bitmap({8, 8}).EncodeJpeg()), 1);
    EXPECT_TRUE(Bitmap::Decode(within));
    EXPECT_FALSE(Bitmap::Decode(beyond));
    EXPECT_TRUE(Bitmap::Decode(beyond, {.MaxScans = 127}));
    EXPECT_FALSE(Bitmap::Decode(within, {.MaxScans = 63}));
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
