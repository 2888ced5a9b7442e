#pragma once

#include <optional>
#include <string>

#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"

/// Who is signed in on this device. It announces nothing: the sign-in flows tell their own listeners.
namespace quorvel::SignIn {

void DoSignIn(Player player, AuthBase auth);
void DoSignOut();
/// The same player now presents another login record, as after a change of e-mail address or password.
void SetAuth(AuthBase auth);

bool IsSignedIn();
/// A silent account is one that the server made for a player who has not signed up yet.
bool IsSignedInSilent();
bool IsSignedInFull();
bool SignedOutOrSignedInNameless();

/// Throws when nobody is signed in. A refresh replaces the record, so ask each time.
Player& CurrentPlayer();
Player* CurrentPlayerOpt();
std::optional<PlayerIDType> PlayerIDOrNull();
PlayerIDType PlayerIDOrNegativeOne();
/// A placeholder when nobody is signed in.
std::string Email();

/// The login record for a request: absent when nobody is signed in.
Auth AuthOpt();
/// The login record's secret part, for the kinds that have one. Never log it.
std::optional<std::string> AuthToken();

/// Wraps a callback so that it does nothing once somebody else, or nobody, is signed in. For replies about the player.
template <class Callback>
auto WhileSamePlayer(Callback callback) {
    return [player = PlayerIDOrNull(), callback = std::move(callback)](auto&&... args) mutable {
        if (player == PlayerIDOrNull()) {
            callback(std::forward<decltype(args)>(args)...);
        }
    };
}

bool HasFlag(PlayerFlags flag);
bool IsAdmin();
int CreatePlayerLimit();
int CoinsHave();

/// The player's own entry, for showing before the server has returned it.
PlayerInfo2 MakePlayerInfo2WithoutClan();

}  // namespace quorvel::SignIn
