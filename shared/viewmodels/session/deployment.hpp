#pragma once

#include <map>
#include <string>
#include <vector>

#include "shared/foundation/codecs/zk_encoding.hpp"

namespace quorvel {

/// Everything that depends on who operates the game, as docs/settings.md describes it. An empty value is one that
/// this deployment does not have: leave out the link, button or sentence that needs it.
struct DeploymentSettings {
    // Roots, each with a closing slash.
    std::string Server;
    std::string StaticFiles;
    std::string DynamicFiles;
    std::string WebSite;
    std::string Wiki;

    std::string LBCookieName = "AWSELB";
    /// The host and port of a server that cannot push.
    std::string ServerWithoutSockets;
    /// Hosts whose links open inside the game.
    std::vector<std::string> OwnDomains;

    std::string SupportEmail;
    /// Whether the server sends mail, as one does that names a relay: only then do screens offer or promise e-mail.
    bool ServerSendsMail = false;
    std::string SuggestionsName;
    std::string SuggestionsPage;
    std::string StreamingSiteName;
    std::string CodeHost;            ///< The code host whose public repositories mods take their files from.
    std::string EncyclopediaSearch;  ///< The escaped search words are appended.
    std::string BattleStatusPage;

    struct StorePages {
        std::string Android;
        std::string IOS;
        std::string Kindle;
        std::string IdleAndroid;
        std::string IdleIOS;
    } Stores;

    struct Advertising {
        std::string TestDevice;
        /// The advertising network's identifiers, by names such as "android.banner".
        std::map<std::string, std::string> Units;
    } Adverts;

    struct DeveloperEnvironment {
        bool Enabled = false;  ///< Start on the developer's server, and obey a test harness.
        std::string Server;
        std::string Email;
        std::string Password;
        std::string Name;
        int PlayerID = 0;
        int BlockedPlayerID = 0;
    } Developer;

    CipherSettings Cipher;
};

/// Those of this run; start-up fills them in.
DeploymentSettings& Deployment();

}  // namespace quorvel
