#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// Percent-escapes every byte that has a meaning of its own in a web address.
std::string UrlEncode(std::string_view text);
/// The reverse. A "%" that starts no escape stays as it is.
std::string UrlDecode(std::string_view text);

namespace ZkUtility {

/// How profile pages address a player: the player's number in the middle of the four-digit token.
std::string ProfileToken(int token, PlayerIDType playerID);

/// The address of a profile page, relative to the web site. Without a name it is `OldProfUrl`.
std::string ProfUrl(int token, PlayerIDType playerID, std::string_view playerName, int playerTag);
std::string OldProfUrl(int token, PlayerIDType playerID);

/// The address of the product's web site, without a closing slash. Start-up sets it from the configuration.
const std::string& WebSiteRoot();
void SetWebSiteRoot(std::string_view root);
/// The wiki's address; empty when there is none.
void SetWikiRoot(std::string_view root);

/// The address of a page of the wiki, or of the wiki itself, followed by `extra` as it stands; empty without a wiki,
/// so that a link to it is left out.
std::string WikiURL(std::optional<std::string_view> pageTitle, std::string_view extra = {});

}  // namespace ZkUtility
}  // namespace quorvel
