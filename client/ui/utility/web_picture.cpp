/*
 * Downloads a picture over http or https and decodes it only after its raw bytes have passed a row
 * of checks. Fetch hands the address to the Source held in the run state, by default Get, which
 * follows redirects by calling itself with one fewer left. The bytes that come back go through
 * Refusal and then the decoder, and the outcome reaches either the done or the refused callback.
 * The size limit is applied both to the request and in Refusal, so it also holds for a Source that
 * ignores it.
 */
#include "client/ui/utility/web_picture.hpp"

#include <algorithm>
#include <memory>

#include "client/platform/logging/logging.hpp"
#include "engine/graphics/image_size.hpp"
#include "engine/services/web_request.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::WebPicture {
namespace {

constexpr std::string_view kArea = "WebPicture";
/// Enough for a picture host that sends a short link on to where the file is.
constexpr int kMostRedirects = 3;
// Each redirect starts a new request with its own limit, so a chain of three may take four times
// this long.
constexpr auto kTimeout = std::chrono::seconds(30);

constexpr std::string_view kNotAPicture = "The picture is not a PNG, JPEG or GIF, so it is not shown.";
constexpr std::string_view kDamaged = "The picture is damaged or incomplete, so it is not shown.";
constexpr std::string_view kTooLarge = "The picture is too large to show.";
constexpr std::string_view kNotPublic = "The picture is not on the public internet, so it is not fetched.";
constexpr std::string_view kUnreachable = "The picture could not be downloaded.";

enum class Kind { Png, Jpeg, Gif };

// Goes by the leading bytes alone, whatever the server or the file name says.
std::optional<Kind> KindOf(ByteSpan bytes) {
    const auto starts = [&](std::initializer_list<std::uint8_t> signature) {
        // The size is compared first, because taking more bytes than a span holds is undefined.
        return bytes.size() >= signature.size() && std::ranges::equal(bytes.first(signature.size()), signature);
    };
    if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})) {
        return Kind::Png;
    }
    if (starts({0xff, 0xd8, 0xff})) {
        return Kind::Jpeg;
    }
    if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'})) {
        return Kind::Gif;
    }
    return std::nullopt;
}

/// A file cut short still decodes, grey or half drawn, in some decoders: each kind has a mark at its end.
bool IsWhole(Kind kind, ByteSpan bytes) {
    switch (kind) {
        case Kind::Png: {
            // The last chunk of a PNG carries no data, so it is the same in each file and can be
            // compared whole. A PNG with further bytes after it does not count as whole.
            static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
            return bytes.size() >= std::size(kEnd) && std::ranges::equal(bytes.last(std::size(kEnd)), kEnd);
        }
        case Kind::Jpeg: {
            // Some cameras pad the file after its end.
            std::size_t end = bytes.size();
            while (end > 0 && bytes[end - 1] == 0) {
                --end;
            }
            // For a file that ends in ff d9 00 00, the loop has moved the end back by two, onto
            // the marker. The length test also keeps the indexes from wrapping below zero when the
            // file was all padding.
            return end >= 4 && bytes[end - 2] == 0xff && bytes[end - 1] == 0xd9;
        }
        // The header and screen descriptor take 13 bytes, so a closing byte counts only beyond
        // them.
        case Kind::Gif: return bytes.size() > 13 && bytes.back() == 0x3b;
    }
    return false;
}

bool IsWebAddress(std::string_view url) {
    const std::string lowered = ToLower(url);
    return lowered.starts_with("http://") || lowered.starts_with("https://");
}

/// Where a redirect leads, absolute; nothing for a target that is no web address.
std::optional<std::string> Target(const std::string& from, const std::string& location) {
    if (IsWebAddress(location)) {
        return location;
    }
    // The one relative form accepted is a path from the root. "a.png" and "//host/a.png" lead to
    // nothing.
    if (!location.starts_with('/') || location.starts_with("//")) {
        return std::nullopt;
    }
    // Get has already checked the scheme of this address, so "://" is found.
    const std::size_t host = from.find("://") + 3;
    return from.substr(0, from.find('/', host)) + location;
}

void Get(const std::string& url, std::size_t maxBytes, int redirectsLeft, std::function<void(Bytes)> done,
         std::function<void(std::string)> refused) {
    if (!IsWebAddress(url)) {
        refused(std::string(kNotAPicture));
        return;
    }
    // Each redirect comes back through here, so its target meets the same address rule, size limit
    // and timeout as the first address.
    const engine::WebRequest request{
        .Url = url, .Timeout = kTimeout, .MaxResponseBytes = maxBytes, .AllowAddress = engine::IsPublicAddress};
    engine::SendWebRequest(request, [=](const engine::WebResponse& response) {
        if (response.Error) {
            Logging::Log(kArea, "Fetching a picture failed: {}", *response.Error);
            // The cause is recognised by words in the error text. If that wording changes, the
            // player gets the general message instead.
            refused(std::string(ContainsText(*response.Error, "public internet") ? kNotPublic
                                : ContainsText(*response.Error, "too large")     ? kTooLarge
                                                                                 : kUnreachable));
            return;
        }
        if (response.Status >= 300 && response.Status < 400) {
            // A missing Location becomes an empty string, which Target turns into nothing.
            const std::optional<std::string> next = Target(url, response.Header("Location").value_or(""));
            // Starting from 3, three redirects are followed and a fourth is refused.
            if (!next || redirectsLeft == 0) {
                refused(std::string(kUnreachable));
                return;
            }
            Get(*next, maxBytes, redirectsLeft - 1, done, refused);
            return;
        }
        // A reply without a type goes on, since Refusal judges the bytes themselves. An image type
        // outside the three kinds passes here and is refused there.
        if (const auto type = response.Header("Content-Type"); type && !ToLower(*type).starts_with("image/")) {
            refused(std::string(kNotAPicture));
            return;
        }
        done(response.Body);
    });
}

struct State {
    Source Fetch = [](const std::string& url, std::size_t maxBytes, std::function<void(Bytes)> done,
                      std::function<void(std::string)> refused) {
        Get(url, maxBytes, kMostRedirects, std::move(done), std::move(refused));
    };
};

}  // namespace

std::optional<std::string> Refusal(ByteSpan bytes, const Limits& limits) {
    if (bytes.size() > limits.MaxBytes) {
        return std::string(kTooLarge);
    }
    const std::optional<Kind> kind = KindOf(bytes);
    if (!kind) {
        return std::string(kNotAPicture);
    }
    const std::optional<engine::Vector2Int> size = engine::EncodedImageSize(bytes);
    if (!size || size->x <= 0 || size->y <= 0) {
        return std::string(kDamaged);
    }
    // The sides are read from the encoded bytes, so a small file that declares a huge picture is
    // refused before its pixels are decoded. The product is taken in 64 bits, as 50000 by 50000
    // would overflow an int. By default 4096 by 4096 is exactly the most pixels allowed.
    if (size->x > limits.MaxSide || size->y > limits.MaxSide || std::int64_t{size->x} * size->y > limits.MaxPixels) {
        return std::string(kTooLarge);
    }
    if (!IsWhole(*kind, bytes)) {
        return std::string(kDamaged);
    }
    return std::nullopt;
}

// Returns a reference, so assigning to it replaces the source for later fetches.
Source& Fetcher() {
    return RunState<State>().Fetch;
}

void Fetch(const std::string& url, std::function<void(engine::Bitmap)> done, std::function<void(std::string)> refused,
           const Limits& limits) {
    // The limits are captured by value: the default argument is a temporary that is gone by the
    // time a later reply arrives.
    Fetcher()(
        url, limits.MaxBytes,
        [done, refused, limits](const Bytes& bytes) {
            if (std::optional<std::string> refusal = Refusal(bytes, limits)) {
                refused(std::move(*refusal));
                return;
            }
            std::optional<engine::Bitmap> pixels =
                engine::Bitmap::Decode(bytes, {.MaxSide = limits.MaxSide, .MaxPixels = limits.MaxPixels});
            // Refusal has already ruled out a wrong kind or size, so a failure here is reported as
            // damage.
            if (!pixels) {
                refused(std::string(kDamaged));
                return;
            }
            done(std::move(*pixels));
        },
        refused);
}

}  // namespace quorvel::WebPicture
