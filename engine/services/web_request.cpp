#include "engine/services/web_request.hpp"

#include <algorithm>

#include "shared/foundation/text/unicode.hpp"

namespace quorvel::engine {

bool IsValidHeader(const WebField& header) {
    const auto isTokenCharacter = [](unsigned char c) {
        return c > ' ' && c < 0x7f && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
    };
    const auto isControl = [](unsigned char c) { return c < ' ' || c == 0x7f; };
    return !header.Name.empty() && std::ranges::all_of(header.Name, isTokenCharacter) &&
           std::ranges::none_of(header.Value, isControl);
}

bool IsValidCookie(const WebField& cookie) {
    return IsValidHeader(cookie) && cookie.Value.find(';') == std::string::npos;
}

std::optional<std::string> CookieHeader(std::span<const WebField> cookies) {
    std::string header;
    for (const WebField& cookie : cookies) {
        if (!IsValidCookie(cookie)) {
            return std::nullopt;
        }
        header += (header.empty() ? "" : "; ") + cookie.Name + "=" + cookie.Value;
    }
    return header;
}

std::optional<std::string> WebResponse::Header(std::string_view name) const {
    const auto found =
        std::ranges::find_if(Headers, [&](const WebField& field) { return EqualsIgnoreCase(field.Name, name); });
    return found == Headers.end() ? std::nullopt : std::optional(found->Value);
}

}  // namespace quorvel::engine
