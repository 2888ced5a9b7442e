#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel {

/// The body of a reply to a web request. Reading takes it by value, which closes the stream however the read ends.
struct WebResponse {
    std::unique_ptr<std::istream> Body;
    std::optional<std::size_t> ContentLength;
};

namespace SharedUtility {

/// The body as text: UTF-8, unless a byte-order mark says UTF-16. "StreamNotReadable" when there is none to read.
std::string ReadCompletely(WebResponse response);
/// As many bytes as the reply declares, or all there are when it declares none. Throws if the body ends early.
Bytes ReadCompletelyBytes(WebResponse response);
/// A description of a failed request for the log: whatever the server sent, then the failure's message.
std::string TryReadResponse(std::optional<WebResponse> response, std::string_view message);

}  // namespace SharedUtility

}  // namespace quorvel
