/*
 * Holds what signing in and signing up return, the record of a suspension, and the state that the
 * client starts up with. The return types and the suspension pass their members to a visitor
 * through Fields, while InitParameters has no such method and is plain in-memory state. Its black
 * list is a set that can be replaced as a whole or changed one player at a time. SetBlackList
 * takes the same vector type as SignInReturn::BlackList.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/progress/toasts.hpp"

namespace quorvel {

class BinaryIO;

struct SignInReturn {
    std::vector<PlayerIDType> BlackList;
    std::optional<std::string> Email;
    DateTime LastModified;
    std::optional<std::string> LBCookieName;  ///< The name of the load balancer's cookie.
    // May be empty, so check it before use, as with the one in SignUpReturn.
    std::optional<Player> PlayerInstance;
    bool RatingAsk = false;  ///< The client should ask for a rating.
    DateTime ServerTime;
    std::optional<quorvel::Toasts> Toasts;
    std::string Token;  ///< What later requests present in place of the password.

    void Fields(auto& io) {
        io("BlackList", BlackList);
        io("Email", Email);
        io("LastModified", LastModified);
        io("LBCookieName", LBCookieName);
        io("PlayerInstance", PlayerInstance);
        io("RatingAsk", RatingAsk);
        io("ServerTime", ServerTime);
        io("Toasts", Toasts);
        io("Token", Token);
    }
};

struct SignUpReturn {
    std::string AuthToken;
    std::optional<Player> PlayerInstance;

    void Fields(auto& io) {
        io("AuthToken", AuthToken);
        io("PlayerInstance", PlayerInstance);
    }
};

struct SuspensionData {
    // Kept apart from Until, so a date in the future does not show by itself that the suspension
    // still stands.
    bool Lifted = false;
    std::string Reason;
    DateTime Until;

    void Fields(auto& io) {
        io("Lifted", Lifted);
        io("Reason", Reason);
        io("Until", Until);
    }
};

/// What the client starts up with.
struct InitParameters {
    std::string HttpRoot;
    std::string DynamicCDNHttpRoot;
    std::string StaticCDNHttpRoot;
    std::optional<std::string> Email;
    // Shared ownership: a change made through one holder is seen by the others. Null when nobody
    // is signed in.
    std::shared_ptr<Player> PlayerRef;  ///< The signed-in player, if there is one.
    HashSet<PlayerIDType> BlacklistedPlayers;
    std::optional<std::string> LBCookieName;
    std::optional<std::vector<GameIDType>> NextGameIDsOpt;
    std::optional<std::string> TransportOpt;
    std::optional<std::string> ViewOpt;

    bool IsPlayerBlacklisted(PlayerIDType player) const { return BlacklistedPlayers.contains(player); }
    void AddToBlackList(PlayerIDType player) { BlacklistedPlayers.insert(player); }
    void RemoveFromBlackList(PlayerIDType player) { BlacklistedPlayers.erase(player); }
    // Replaces the whole set, so players added earlier stay only if the new list names them;
    // duplicates in the list collapse into one entry.
    void SetBlackList(const std::vector<PlayerIDType>& players) {
        BlacklistedPlayers = HashSet<PlayerIDType>(players.begin(), players.end());
    }
};

}  // namespace quorvel
