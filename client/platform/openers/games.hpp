#pragma once

#include <memory>
#include <string>

#include "client/platform/openers/opener.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {
class ServerGameSP;
}  // namespace quorvel

/// Opening games, and the reports that come with them: `Open::SinglePlayerGame(Stack(), game)`.
namespace quorvel::Open {

inline constexpr Opener<GameIDType, std::string /*debugText*/, bool /*isKelvArena*/> MultiPlayerGame{"Multi-player"};

inline constexpr Opener<std::shared_ptr<ServerGameSP>> SinglePlayerGame{"Playing"};

inline constexpr Opener<TemplateIDType> LevelDetails{"The level's page"};

inline constexpr Opener<std::string /*details*/> ServerModError{"The report of a mod's failure"};

}  // namespace quorvel::Open
