#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"
#include "shared/foundation/codecs/jpeg_scans.hpp"

namespace quorvel::engine {

/// What a picture from outside may claim to be before any memory is spent on it.
struct ImageLimits {
    int MaxSide = 8192;
    std::int64_t MaxPixels = 32 << 20;
    /// The scans of a progressive JPEG, as the server bounds them.
    int MaxScans = kMostJpegScans;

    bool Allow(Vector2Int size) const;
};

/// A picture in main memory. Like everything else its y points up: row 0 is the bottom row. Usable on any thread.
class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(Vector2Int size, Color32 fill = {0, 0, 0, 0});

    /// Reads PNG, JPEG or GIF. Nothing for other formats, damaged data or a picture beyond the limits.
    static std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
    /// Draws one of the program's own SVG documents at `scale` pixels to its unit. Nothing when it cannot be read.
    static std::optional<Bitmap> FromSvg(std::string_view svg, float scale = 1);

    std::vector<std::uint8_t> EncodePng() const;
    std::vector<std::uint8_t> EncodeJpeg(int quality = 90) const;
    /// Throws when the file cannot be written.
    void SavePng(const std::filesystem::path& path) const;

    Vector2Int Size() const { return _size; }
    int Width() const { return _size.x; }
    int Height() const { return _size.y; }
    std::span<Color32> Pixels() { return _pixels; }
    std::span<const Color32> Pixels() const { return _pixels; }
    /// Throws outside the picture.
    Color32& At(int x, int y);
    Color32 At(int x, int y) const;

    /// Replaces pixels with those of `source`, its bottom left corner at `position`. What falls outside is dropped.
    void Paste(const Bitmap& source, Vector2Int position);
    /// A smoothly resampled copy.
    Bitmap Scaled(Vector2Int size) const;

    bool operator==(const Bitmap&) const = default;

private:
    std::size_t IndexOf(int x, int y) const;

    Vector2Int _size{0, 0};
    std::vector<Color32> _pixels;
};

}  // namespace quorvel::engine
