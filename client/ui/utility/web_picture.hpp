#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/graphics/bitmap.hpp"
#include "shared/foundation/core/bytes.hpp"

/// Pictures that a player put on the web and others are shown, such as those of forum posts. Whoever wrote the
/// address chose it, so a picture is fetched only from the public internet, without cookies, and is decoded only
/// once its bytes say that it is a whole PNG, JPEG or GIF of a sensible size.
namespace quorvel::WebPicture {

struct Limits {
    std::size_t MaxBytes = 4 << 20;
    int MaxSide = 4096;
    std::int64_t MaxPixels = 16 << 20;
};

/// Why the bytes are not shown, in words for the player; nothing for a picture that may be decoded.
std::optional<std::string> Refusal(ByteSpan bytes, const Limits& limits = {});

/// Where the bytes of an address come from: at most `maxBytes` of them, or the reason for the player that there
/// are none. Tests put their own here.
using Source = std::function<void(const std::string& url, std::size_t maxBytes, std::function<void(Bytes)> done,
                                  std::function<void(std::string)> refused)>;
Source& Fetcher();

/// Exactly one of the two runs, later, on the main thread.
void Fetch(const std::string& url, std::function<void(engine::Bitmap)> done, std::function<void(std::string)> refused,
           const Limits& limits = {});

}  // namespace quorvel::WebPicture
