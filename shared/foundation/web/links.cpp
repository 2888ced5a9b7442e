#include "shared/foundation/web/links.hpp"

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel {
namespace {

struct WebSite {
    std::string Root;
};

}  // namespace

std::string UrlEncode(std::string_view text) {
    constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string encoded;
    for (const char byte : text) {
        if (kUnreserved.find(byte) != std::string_view::npos) {
            encoded += byte;
        } else {
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
        }
    }
    return encoded;
}

namespace ZkUtility {

std::string ProfileToken(int token, PlayerIDType playerID) {
    std::string digits = std::to_string(token);
    Assert::Fatal(digits.size() == 4);
    return digits.insert(2, playerID.ToString());
}

std::string ProfUrl(int token, PlayerIDType playerID, std::string_view playerName, int playerTag) {
    const std::string url = OldProfUrl(token, playerID);
    return playerName.empty() ? url : fmt::format("{}&u={}_{}", url, UrlEncode(playerName), playerTag);
}

std::string OldProfUrl(int token, PlayerIDType playerID) {
    return "Profile?p=" + ProfileToken(token, playerID);
}

const std::string& WebSiteRoot() {
    return RunState<WebSite>().Root;
}

void SetWebSiteRoot(std::string_view root) {
    RunState<WebSite>().Root = root.substr(0, root.find_last_not_of('/') + 1);
}

std::string WikiURL(std::optional<std::string_view> pageTitle, std::string_view extra) {
    const std::string page = pageTitle ? "/" + UrlEncode(ReplaceAll(*pageTitle, " ", "_")) : "";
    return fmt::format("{}/wiki{}{}", WebSiteRoot(), page, extra);
}

}  // namespace ZkUtility
}  // namespace quorvel
