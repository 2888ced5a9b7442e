#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel::engine {

/// A header or a cookie.
struct WebField {
    std::string Name;
    std::string Value;

    bool operator==(const WebField&) const = default;
};

/// Whether the field can be sent as it is, without turning into further fields.
bool IsValidHeader(const WebField& header);
bool IsValidCookie(const WebField& cookie);
/// The value of a Cookie header; nothing when one of them is not valid.
std::optional<std::string> CookieHeader(std::span<const WebField> cookies);

struct WebRequest {
    /// Only http and https. Certificates are always verified.
    std::string Url;
    std::string Method = "GET";
    std::vector<WebField> Headers;
    /// There is no shared jar: these are all that is sent, and a redirect to another origin fails rather than carry
    /// them.
    std::vector<WebField> Cookies;
    Bytes Body;
    /// The request fails when nothing has moved for this long.
    std::chrono::milliseconds Timeout = std::chrono::seconds(60);
    std::size_t MaxResponseBytes = 256 << 20;
    /// When set, the host is looked up first and the request fails unless every address it has passes; the
    /// connection then goes to an address that passed, and a redirect comes back as it is instead of being followed,
    /// for the caller to check its target in turn. Addresses are 4 or 16 bytes, in network order.
    std::function<bool(std::span<const std::uint8_t> address)> AllowAddress;
};

/// Whether an address is one of the internet's, neither this machine, nor a private network, a link, a multicast
/// group or a range reserved for documentation and tests. An address of 4 or 16 bytes, in network order.
bool IsPublicAddress(std::span<const std::uint8_t> address);

struct WebResponse {
    /// 0 when the server never answered.
    int Status = 0;
    /// Set for a failed connection, a reply cut short, or a status of 400 or more. It never holds the address.
    std::optional<std::string> Error;
    std::vector<WebField> Headers;
    /// From the Set-Cookie headers, in order.
    std::vector<WebField> Cookies;
    /// Kept for an error status too.
    Bytes Body;

    /// The name is matched in either case.
    std::optional<std::string> Header(std::string_view name) const;
    std::string Text() const { return {Body.begin(), Body.end()}; }
};

/// A request under way. It runs to its end whether or not anybody keeps this.
class WebCall {
public:
    virtual ~WebCall() = default;

    /// Null until the request has ended, well or badly.
    virtual const WebResponse* Response() const = 0;
    bool IsDone() const { return Response() != nullptr; }
    /// Of the download, from 0 to 1. It stays 0 while the length is unknown.
    virtual float Progress() const = 0;
    /// The bytes of the body received so far, whether or not its length is known.
    virtual std::size_t BytesReceived() const = 0;
    /// Ends the request as failed. No callback runs after this.
    virtual void Abort() = 0;
};

/// Never throws: even a malformed request ends as a response with an error. The callbacks run on the main thread.
std::shared_ptr<WebCall> SendWebRequest(const WebRequest& request, std::function<void(const WebResponse&)> onDone = {},
                                        std::function<void(float)> onProgress = {});

}  // namespace quorvel::engine
