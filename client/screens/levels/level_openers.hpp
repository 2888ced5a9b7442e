#pragma once

#include "client/platform/openers/opener.hpp"

namespace quorvel::Open {

/// The levels that players have made and published.
inline constexpr Opener<> CommunityLevels{"Community levels"};

}  // namespace quorvel::Open
