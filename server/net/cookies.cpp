#include "server/net/cookies.hpp"

#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::server {

std::optional<std::string> CookieValue(std::string_view header, std::string_view name) {
    for (const std::string& pair : SharedUtility::SplitOnChar(header, ';')) {
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && Trim(pair.substr(0, equals)) == name) {
            return Trim(pair.substr(equals + 1));
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::server
