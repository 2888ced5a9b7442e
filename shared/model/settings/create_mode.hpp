#pragma once

namespace quorvel {

/// What the create screens are making.
enum class CreateMode { MultiPlayer, CustomSinglePlayerGame, SinglePlayerLevel, Tournament };

}  // namespace quorvel
