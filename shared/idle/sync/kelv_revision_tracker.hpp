#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

/// The revision tokens that this device has made for its uploads of the Idle data or has been told by the server,
/// per signed-in player and across restarts. A server token that the device does not know means that another device
/// has uploaded since. An instance is one token; the class-level functions keep the list.
class KelvRevisionTracker {
public:
    static constexpr int MaxRevTokens = 2000;
    static constexpr std::string_view BackcompatKey = "KelvRevisionTracker_RevTokens";
    static constexpr std::string_view Key = "KelvRevisionTracker_RevTokens2";

    /// What the list needs of the program: the signed-in player's bucket of local storage, who is signed in, and
    /// what last made the Idle data dirty. The program fills it at start; until then the list lives in memory only.
    struct Hooks {
        std::function<std::optional<std::string>(std::string_view key)> Read;
        std::function<void(std::string_view key, const std::string& value)> Write;
        std::function<void(std::string_view key)> Remove;
        /// -1 while signed out.
        std::function<PlayerIDType()> SignedInPlayer;
        /// Left empty, the persistence's own.
        std::function<std::optional<std::string>()> LastMadeDirtyReason;
        /// The server's clock when its offset is known, else the device's.
        std::function<DateTime()> UtcNow;
    };
    static void SetHooks(Hooks hooks);

    std::string Token;
    bool Confirmed = false;
    /// By the device's own local clock.
    DateTime Created;

    KelvRevisionTracker(std::string token, bool confirmed, DateTime created)
        : Token(std::move(token)), Confirmed(confirmed), Created(created) {}

    /// Makes a new token, keeps it unconfirmed and returns it.
    static std::string GenerateRevToken();
    /// An upload with the token succeeded.
    static void RevTokenConfirmed(const std::string& revToken);
    /// The server refused an upload with the token for certain.
    static void RevTokenFailed(const std::string& revToken);
    /// The server holds the token as its current one.
    static void RevTokenFromServer(const std::optional<std::string>& revToken);
    static bool KnownRevToken(const std::optional<std::string>& revToken);
    static HashSet<std::string> AllRevTokens();
    static std::string FullDebugString();
    /// One confirmed token at most, and no more than `MaxRevTokens` in all; run before every addition.
    static void TrimRevTokenList();
    static void SaveToLocalStorage();
    static void CheckLoadFromStorage();
    static void Reset(bool clearStorageToo);

    JsonValue Serialize() const;
    static KelvRevisionTracker Deserialize(const JsonValue& obj);
};

}  // namespace quorvel
