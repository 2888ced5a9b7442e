#include "shared/foundation/bytes/web_response.hpp"

#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::SharedUtility {
namespace {

Bytes ReadToEnd(std::istream& stream) {
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::string DecodeUtf16(ByteSpan bytes, bool bigEndian) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]);
    }
    return FromUtf16(units);
}

std::string DecodeText(ByteSpan bytes) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    const std::string_view text = AsText(bytes);
    const bool bigEndian = text.starts_with("\xFE\xFF");
    if (bigEndian || text.starts_with("\xFF\xFE")) {
        return DecodeUtf16(bytes.subspan(2), bigEndian);
    }
    return ToValidUtf8(text.starts_with(kUtf8Mark) ? text.substr(kUtf8Mark.size()) : text);
}

}  // namespace

std::string ReadCompletely(WebResponse response) {
    return response.Body && *response.Body ? DecodeText(ReadToEnd(*response.Body)) : "StreamNotReadable";
}

Bytes ReadCompletelyBytes(WebResponse response) {
    Assert::Fatal(response.Body && *response.Body, "StreamNotReadable");
    // The declared length is the server's word only, so it never sizes a buffer.
    Bytes body = ReadToEnd(*response.Body);
    if (response.ContentLength) {
        Assert::Fatal(body.size() >= *response.ContentLength);
        body.resize(*response.ContentLength);
    }
    return body;
}

std::string TryReadResponse(std::optional<WebResponse> response, std::string_view message) {
    if (!response || !response->Body) {
        return fmt::format("{}, msg={}", response ? "GetResponseStream null" : "Response is null", message);
    }
    return fmt::format("{}, msg={}", ReadCompletely(std::move(*response)), message);
}

}  // namespace quorvel::SharedUtility
