/*
 * Gathers fixed limits, ids and messages as compile-time constants, which can be used without any
 * set-up. The domain is the exception: it is a run-time value behind a getter and a setter, so
 * code that reads it before start-up has set it gets the built-in default.
 */
#pragma once

#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

namespace quorvel::Constants {

inline constexpr std::string_view GameName = "Quorvel";
inline constexpr std::string_view DeletedPlayerName = "(deleted)";

/// The domain of the game's web site, which the configuration sets at start-up.
const std::string& Domain();
void SetDomain(std::string domain);

// Ten above the mega game size, so raising that one beyond 410 means raising this one too.
inline constexpr int MaxPlayersInAGame = 410;
inline constexpr int MaxMegaGameSize = 400;
inline constexpr int MaxInitialArmiesPerTerritory = 100'000;
inline constexpr int MaxSvgSize = 3'000'000;
inline constexpr int MaxPlayersInClan = 40;
inline constexpr int MaxChatRoomMessages = 100;
inline constexpr int HoursToNudge = 25;
inline constexpr int MaxCitiesAsIcons = 3;
inline constexpr int NumberOfGamesThatAffectBootPercentage = 100;
inline constexpr int MinimumLevelForMail = 10;

inline constexpr std::string_view MigrateOnSignupRevToken = "MigrateOnSignupRevToken";
// Adjacent literals join with nothing between them, so each piece must carry its own trailing
// space.
inline constexpr std::string_view DisposableEmailErrorMessage =
    "Sorry, Quorvel does not allow disposable e-mail sites.  These were often used by spammers and malicious users, so "
    "they had to be disabled.";
inline constexpr std::string_view VacationEndedMessage =
    "This action has ended your vacation.  Welcome back!  You will become bootable in one hour, so make sure to take "
    "your turns before then.";

/// The administrator, the only account that players below `MinimumLevelForMail` may write to.
inline constexpr PlayerIDType RootPlayerID{4569};
inline constexpr PlayerIDType RaffleChatBotID{1060809};

}  // namespace quorvel::Constants
