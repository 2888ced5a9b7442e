#include "client/platform/network/http_request.hpp"

#include <fmt/format.h>

#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/sockets.hpp"
#include "engine/services/web_request.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {
namespace {

constexpr int kLongestQuotedBody = 500;

/// The debug word "UHttp" selects a second way of posting, which reads the raw cookie header itself and keeps its own
/// default instance. It tells a fault of the one way from a fault of the server.
enum class Variant { System, Vantor };

std::optional<std::string>& DefaultLBFlagOpt(Variant variant) {
    struct Learned {
        std::map<Variant, std::optional<std::string>> Flags;
    };
    return RunState<Learned>().Flags[variant];
}

std::string_view AreaOf(Variant variant) {
    return variant == Variant::System ? "HttpRequestSystem" : "HttpRequestVantor";
}

std::string LBCookieName() {
    return ConfigurationVM::Settings().LBCookieName.value_or("");
}

Cookies CookiesOf(const engine::WebResponse& response, Variant variant) {
    if (variant == Variant::Vantor) {
        return ParseCookies::Parse(ReplaceAll(response.Header("Set-Cookie").value_or(""), "\n", ","));
    }
    Cookies cookies;
    for (const auto& [name, value] : response.Cookies) {
        cookies.emplace(name, value);
    }
    return cookies;
}

/// Only an error status comes with a body that is meant to be read. Part of a reply might hold a token.
std::string DescribeFailure(const engine::WebResponse& response, Variant variant) {
    constexpr int kFirstErrorStatus = 400;
    if (variant == Variant::Vantor) {
        return *response.Error;
    }
    const std::string body = response.Status >= kFirstErrorStatus
                                 ? SharedUtility::Ellipse(ToValidUtf8(response.Text()), kLongestQuotedBody)
                                 : "Response is null";
    return fmt::format("{}: {}, msg={}", response.Status == 0 ? "GetRequest" : "GetResponse", body, *response.Error);
}

void LearnDefault(const HttpResult& result, Variant variant) {
    auto& learned = DefaultLBFlagOpt(variant);
    const auto cookie = result.ResponseCookies.find(LBCookieName());
    if (!learned && cookie != result.ResponseCookies.end() && engine::IsValidCookie({cookie->first, cookie->second}) &&
        (!result.ErrorMessage || variant == Variant::Vantor)) {
        learned = cookie->second;
    }
}

}  // namespace

void HttpRequest::StartRequest(std::function<void(const HttpResult&)> done) const {
    const Variant variant = DebugWords::Has("UHttp") ? Variant::Vantor : Variant::System;
    engine::WebRequest request{.Url = Url,
                               .Method = variant == Variant::Vantor ? "POST" : Method,
                               .Headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                               .Body = PostData};
    if (const auto& flag = LBFlag ? LBFlag : DefaultLBFlagOpt(variant); flag && !LBCookieName().empty()) {
        Logging::Log(AreaOf(variant), "Setting cookie.  set={}", LBCookieName());
        request.Cookies.push_back({LBCookieName(), *flag});
    }
    // A request without a login record, such as for a map in development, is known by the cookie.
    if (std::optional<engine::WebField> cookie = Sockets::AuthCookieFor(Url)) {
        request.Cookies.push_back(std::move(*cookie));
    }
    Logging::Log(AreaOf(variant), "Sending request to {} len={}", Url, PostData.size());

    engine::SendWebRequest(
        request, [variant, flagged = LBFlag.has_value(), done = std::move(done)](const engine::WebResponse& response) {
            const HttpResult result{
                .ErrorMessage = response.Error ? std::optional(DescribeFailure(response, variant)) : std::nullopt,
                .ResponseCode = response.Status == 0 ? -1 : response.Status,
                .Response = response.Body,
                .ResponseCookies = CookiesOf(response, variant),
            };
            if (!flagged) {
                LearnDefault(result, variant);
            }
            Logging::Log(AreaOf(variant), "Request finished");
            done(result);
        });
}

Cookies ParseCookies::Parse(std::string_view raw) {
    Cookies cookies;
    // The comma in an expiry date splits too, but what follows it has no "=" before its ";".
    for (const std::string& piece : SharedUtility::SplitOnChar(raw, ',')) {
        const std::string pair = piece.substr(0, piece.find(';'));
        if (const std::size_t equals = pair.find('='); equals != std::string::npos) {
            cookies[Trim(pair.substr(0, equals))] = UrlDecode(pair.substr(equals + 1));
        }
    }
    return cookies;
}

}  // namespace quorvel
