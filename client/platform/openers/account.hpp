#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/platform/openers/opener.hpp"
#include "shared/foundation/core/ids.hpp"

/// The account and its pages: `Open::FullProfile(Stack(), playerID)`.
namespace quorvel::Open {

inline constexpr Opener<std::function<void()> /*signedIn*/> SignInScreen{"Signing in"};

inline constexpr Opener<std::string /*forAnalytics*/, std::string /*messageIfLoginRequired*/,
                        std::function<void()> /*named*/>
    PromptForNameAndColor{"Choosing a name"};

/// Says why to sign up, and leads to the sign-in; `then` runs after a sign-up or when the player declines.
inline constexpr Opener<std::function<void()> /*then*/> SignUpNag{"Signing up"};

inline constexpr Opener<> Suspended{"The page on your account's suspension"};

inline constexpr Opener<> Settings{"The settings screen"};

inline constexpr Opener<PlayerIDType> FullProfile{"The player's profile"};

/// What a report of a player is about besides the player: a game that both play, or a post of theirs.
struct ReportedPlace {
    std::optional<GameIDType> Game;
    std::optional<DiscussionIDType> Thread;
    std::optional<int> Post;
    /// Shown to the reporter: the game's name or the thread's subject, as it was written.
    std::string Description;
};

/// Lets the signed-in player tell the server's operator of another player.
inline constexpr Opener<PlayerIDType, std::string /*name*/, ReportedPlace> ReportPlayer{"Reporting a player"};

inline constexpr Opener<> PlayerSearch{"Searching for players"};

inline constexpr Opener<> InAppNotifications{"The list of notifications"};

inline constexpr Opener<> CoinWheel{"The coin wheel"};
/// The coin wheel unasked, as at the end of a game: only when its own rules for popping up allow it.
inline constexpr Opener<> OfferCoinWheel{"The coin wheel, when it may pop up"};

}  // namespace quorvel::Open
