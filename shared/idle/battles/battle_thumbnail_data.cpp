#include "shared/idle/battles/battle_thumbnail_data.hpp"

#include <nlohmann/json.hpp>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel {
namespace {

/// Every pixel of the largest picture, twice over, as base64 text.
constexpr std::size_t kLargestText = std::size_t{8} << 20;

}  // namespace

BattleThumbnailData BattleThumbnailData::Parse(ByteSpan file) {
    return ParseText(CompressionUtility::DecompressBytes(file, kLargestText));
}

BattleThumbnailData BattleThumbnailData::ParseText(ByteSpan text) {
    using namespace JsonValueUtility;
    if (text.size() > kLargestText) {
        throw FormatError("A battle picture's data is too large");
    }
    const JsonValue json = AsObjectOrThrow(JsonValueUtility::Parse(AsText(text)));
    BattleThumbnailData data{.Width = GetIntOrThrow(json, "Width"), .Height = GetIntOrThrow(json, "Height")};
    if (data.Width < 1 || data.Width > kLargestWidth || data.Height < 1 || data.Height > kLargestHeight) {
        throw FormatError("A battle picture of an impossible size");
    }
    const JsonValue& territories = AsObjectOrThrow(json.at("Territories"));
    for (const auto& [name, pixels] : territories.items()) {
        const std::optional<int> id = SharedUtility::TryParseInt(name);
        if (!id || !pixels.is_string()) {
            throw FormatError("A battle picture's territory is not a number with its pixels");
        }
        data.TerrPixels[TerritoryIDType(*id)] = SharedUtility::FromBase64String(pixels.get<std::string>());
    }
    return data;
}

Bytes BattleThumbnailData::Serialize() const {
    JsonValue territories = JsonValue::object();
    for (const auto& [id, pixels] : TerrPixels) {
        territories[std::to_string(id.GetValue())] = SharedUtility::ToBase64String(pixels);
    }
    JsonValue json = JsonValue::object();
    json["Width"] = Width;
    json["Height"] = Height;
    json["Territories"] = std::move(territories);
    return CompressionUtility::CompressString(JsonValueUtility::Print(json));
}

bool BattleThumbnailData::DrawTerritory(std::span<std::uint8_t> rgba, TerritoryIDType territory,
                                        std::uint32_t color) const {
    const auto found = TerrPixels.find(territory);
    if (found == TerrPixels.end()) {
        return false;
    }
    const ByteSpan pixels = found->second;
    for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) {
        const int x = pixels[i];
        // The texture's row Height - y, counted from the bottom, is row y - 1 from the top; y = 0 lies outside.
        const int row = pixels[i + 1] - 1;
        if (x >= Width || row < 0 || row >= Height) {
            continue;
        }
        const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) + x) * 4;
        if (at + 4 > rgba.size()) {
            continue;
        }
        rgba[at] = static_cast<std::uint8_t>(color >> 24U);
        rgba[at + 1] = static_cast<std::uint8_t>(color >> 16U);
        rgba[at + 2] = static_cast<std::uint8_t>(color >> 8U);
        rgba[at + 3] = static_cast<std::uint8_t>(color);
    }
    return true;
}

}  // namespace quorvel
