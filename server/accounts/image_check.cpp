#include "server/accounts/image_check.hpp"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"

namespace quorvel::server {
namespace {

constexpr int kJpegQuality = 90;

/// Decoded pixels, RGBA or RGB, row by row from the top.
struct Pixels {
    int Width = 0;
    int Height = 0;
    int Channels = 4;
    std::vector<std::uint8_t> Data;
};

bool IsPng(ByteSpan image) {
    return image.size() >= 8 && png_sig_cmp(image.data(), 0, 8) == 0;
}

bool IsJpeg(ByteSpan image) {
    return image.size() >= 3 && image[0] == 0xFF && image[1] == 0xD8 && image[2] == 0xFF;
}

void CheckSize(std::int64_t width, std::int64_t height, int widest, int tallest) {
    Require(width > 0, ErrorTypes::ImageWidthIsZero);
    Require(height > 0, ErrorTypes::ImageHeightIsZero);
    if (width > widest || height > tallest || width * height > ImageLimits::kMostPixels) {
        throw ServerException(
            ErrorTypes::ImageTooBig,
            fmt::format("The picture is {} by {} pixels; it may be at most {} by {}", width, height, widest, tallest));
    }
}

Pixels DecodePng(ByteSpan image, int widest, int tallest, int channels) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, image.data(), image.size())) {
        throw ServerException(ErrorTypes::ImageFailedToParse, png.message);
    }
    try {
        CheckSize(png.width, png.height, widest, tallest);
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    png.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Pixels pixels{static_cast<int>(png.width), static_cast<int>(png.height), channels};
    pixels.Data.resize(PNG_IMAGE_SIZE(png));
    const png_color white{255, 255, 255};
    // On failure the image is freed by the library.
    if (!png_image_finish_read(&png, channels == 4 ? nullptr : &white, pixels.Data.data(), 0, nullptr)) {
        throw ServerException(ErrorTypes::ImageFailedToParse, png.message);
    }
    return pixels;
}

Bytes EncodePng(const Pixels& pixels) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(pixels.Width);
    png.height = static_cast<png_uint_32>(pixels.Height);
    png.format = pixels.Channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.Data.data(), 0, nullptr)) {
        throw std::runtime_error(fmt::format("A picture could not be encoded: {}", png.message));
    }
    Bytes encoded(size);
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, pixels.Data.data(), 0, nullptr)) {
        throw std::runtime_error(fmt::format("A picture could not be encoded: {}", png.message));
    }
    encoded.resize(size);
    return encoded;
}

/// The library reports errors by a jump back to where the work began, past no C++ object of this file: the functions
/// that it can jump out of hold none.
struct JpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
    char Message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Back, 1);
}

/// Warnings about damaged data are left unsaid: what decodes is encoded again, and the rest is grey.
void OnJpegMessage(j_common_ptr, int) {}

void OnJpegProgress(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > ImageLimits::kMostScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        std::snprintf(errors->Message, sizeof errors->Message, "more than %d scans", ImageLimits::kMostScans);
        std::longjmp(errors->Back, 1);
    }
}

struct JpegReading {
    jpeg_decompress_struct Info;
    JpegErrors Errors;
    jpeg_progress_mgr Progress;
};

bool ReadJpegHeader(JpegReading& reading, ByteSpan image) {
    reading.Info.err = jpeg_std_error(&reading.Errors.Manager);
    reading.Errors.Manager.error_exit = OnJpegError;
    reading.Errors.Manager.emit_message = OnJpegMessage;
    reading.Errors.Message[0] = '\0';
    if (setjmp(reading.Errors.Back)) {
        jpeg_destroy_decompress(&reading.Info);
        return false;
    }
    jpeg_create_decompress(&reading.Info);
    reading.Progress.progress_monitor = OnJpegProgress;
    reading.Info.progress = &reading.Progress;
    jpeg_mem_src(&reading.Info, image.data(), static_cast<unsigned long>(image.size()));
    jpeg_read_header(&reading.Info, TRUE);
    reading.Info.out_color_space = JCS_RGB;
    return true;
}

/// Fills `rows`, which hold the picture's RGB pixels, and ends the reading either way.
bool ReadJpegPixels(JpegReading& reading, std::uint8_t* rows) {
    if (setjmp(reading.Errors.Back)) {
        jpeg_destroy_decompress(&reading.Info);
        return false;
    }
    jpeg_start_decompress(&reading.Info);
    const std::size_t stride = std::size_t{reading.Info.output_width} * 3;
    while (reading.Info.output_scanline < reading.Info.output_height) {
        JSAMPROW row = rows + stride * reading.Info.output_scanline;
        jpeg_read_scanlines(&reading.Info, &row, 1);
    }
    jpeg_finish_decompress(&reading.Info);
    jpeg_destroy_decompress(&reading.Info);
    return true;
}

Pixels DecodeJpeg(ByteSpan image, int widest, int tallest) {
    JpegReading reading{};
    if (!ReadJpegHeader(reading, image)) {
        throw ServerException(ErrorTypes::ImageFailedToParse, std::string(reading.Errors.Message));
    }
    try {
        CheckSize(reading.Info.image_width, reading.Info.image_height, widest, tallest);
    } catch (...) {
        jpeg_destroy_decompress(&reading.Info);
        throw;
    }
    Pixels pixels{static_cast<int>(reading.Info.image_width), static_cast<int>(reading.Info.image_height), 3};
    pixels.Data.resize(std::size_t{reading.Info.image_width} * reading.Info.image_height * 3);
    if (!ReadJpegPixels(reading, pixels.Data.data())) {
        throw ServerException(ErrorTypes::ImageFailedToParse, std::string(reading.Errors.Message));
    }
    return pixels;
}

/// Writes `pixels`, RGB, into `out`, which the library allocates; false, with the error in `errors`, if it fails.
bool WriteJpeg(const Pixels& pixels, JpegErrors& errors, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = OnJpegError;
    if (setjmp(errors.Back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(pixels.Width);
    info.image_height = static_cast<JDIMENSION>(pixels.Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = std::size_t{info.image_width} * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(pixels.Data.data()) + stride * info.next_scanline;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

Bytes EncodeJpeg(const Pixels& pixels) {
    JpegErrors errors{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool written = WriteJpeg(pixels, errors, &out, &size);
    Bytes encoded;
    if (written) {
        encoded.assign(out, out + size);
    }
    std::free(out);
    if (!written) {
        throw std::runtime_error(fmt::format("A picture could not be encoded: {}", errors.Message));
    }
    return encoded;
}

}  // namespace

Bytes EncodeJpeg(int width, int height, ByteSpan rgb) {
    Require(rgb.size() == std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
            ErrorTypes::ArgumentError);
    return EncodeJpeg(Pixels{.Width = width, .Height = height, .Channels = 3, .Data = {rgb.begin(), rgb.end()}});
}

std::string_view CheckedImage::Extension() const {
    return Format == ImageFormat::Png ? ".png" : ".jpg";
}

CheckedImage ReencodeImage(ByteSpan image, int widest, int tallest, std::optional<ImageFormat> as) {
    const bool png = IsPng(image);
    Require(png || IsJpeg(image), ErrorTypes::ImageFailedToParse);
    const ImageFormat format = as.value_or(png ? ImageFormat::Png : ImageFormat::Jpeg);
    // A PNG made a JPEG is laid on white as it is read.
    const Pixels pixels = png ? DecodePng(image, widest, tallest, format == ImageFormat::Png ? 4 : 3)
                              : DecodeJpeg(image, widest, tallest);
    CheckedImage checked{.Width = pixels.Width, .Height = pixels.Height, .Format = format};
    checked.Encoded = format == ImageFormat::Jpeg ? EncodeJpeg(pixels) : EncodePng(pixels);
    return checked;
}

}  // namespace quorvel::server
