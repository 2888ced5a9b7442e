#include "shared/foundation/web/links.hpp"

#include <charconv>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel {
namespace {

struct WebSite {
    std::string Root;
    std::string Wiki;
};

std::string_view WithoutClosingSlash(std::string_view root) {
    return root.substr(0, root.find_last_not_of('/') + 1);
}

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

std::string UrlDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view digits = text.substr(i + 1, 2);
        std::uint8_t byte = 0;
        if (text[i] == '%' && std::from_chars(digits.begin(), digits.end(), byte, 16).ptr - digits.begin() == 2) {
            decoded += static_cast<char>(byte);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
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
    RunState<WebSite>().Root = WithoutClosingSlash(root);
}

void SetWikiRoot(std::string_view root) {
    RunState<WebSite>().Wiki = WithoutClosingSlash(root);
}

std::string WikiURL(std::optional<std::string_view> pageTitle, std::string_view extra) {
    const std::string page = pageTitle ? "/" + UrlEncode(ReplaceAll(*pageTitle, " ", "_")) : "";
    const std::string& wiki = RunState<WebSite>().Wiki;
    return wiki.empty() ? std::string() : fmt::format("{}{}{}", wiki, page, extra);
}

}  // namespace ZkUtility
}  // namespace quorvel
