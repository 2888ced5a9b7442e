#pragma once

#include "client/platform/openers/opener.hpp"

/// The screens that the main menu leads to, besides those every layer opens.
namespace quorvel::Open {

inline constexpr Opener<> OpenGames{"The open games"};
inline constexpr Opener<> PastGames{"Your past games"};
inline constexpr Opener<> Quickmatch{"Quick-match"};
/// Every week of the map of the week, newest first.
inline constexpr Opener<> MapsOfTheWeek{"The maps of the week"};

}  // namespace quorvel::Open
