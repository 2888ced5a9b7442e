#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel {

using Cookies = Dictionary<std::string, std::string>;

struct HttpResult {
    std::optional<std::string> ErrorMessage;  ///< Set when the request failed.
    int ResponseCode = -1;                    ///< The HTTP status, if the server answered.
    Bytes Response;
    Cookies ResponseCookies;
};

/// A request to the game server. The load balancer's cookie steers it to the instance that `LBFlag` names, or else to
/// the one that answered first in this run. Plain downloads go through `HttpVM` instead.
struct HttpRequest {
    std::string Url;
    std::string Method = "POST";
    std::optional<std::string> LBFlag;
    Bytes PostData;

    /// `done` runs once, later, on the main thread.
    void StartRequest(std::function<void(const HttpResult&)> done) const;
};

namespace ParseCookies {
/// Reads cookies that stand in one header, separated by commas.
Cookies Parse(std::string_view raw);
}  // namespace ParseCookies

}  // namespace quorvel
