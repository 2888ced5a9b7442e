#pragma once

#include "client/platform/openers/opener.hpp"

/// Tournaments: `Open::Tournament(Stack(), tournamentID)`.
namespace quorvel::Open {

inline constexpr Opener<> Tournaments{"The list of tournaments"};

inline constexpr Opener<int /*tournamentID*/> Tournament{"The tournament's page"};

}  // namespace quorvel::Open
