#pragma once

#include <memory>

#include "client/platform/openers/opener.hpp"

namespace quorvel {
enum class CreateMode;
class GameTemplate;
class GameZk;
struct CustomScenario;
struct MapDetails;
}  // namespace quorvel

/// Creating a game: `Open::CreateGame(Stack(), true)`, on the default rules. Records are passed by reference to a
/// forward declaration, to keep this header light.
namespace quorvel::Open {

inline constexpr Opener<bool /*singlePlayer*/> CreateGame{"Creating a game"};

/// A customised template opens as settings of the player's own, which name no template they were made from.
inline constexpr Opener<CreateMode, const GameTemplate&, bool /*customized*/, bool /*editTemplate*/>
    CreateGameFromTemplate{"Creating a game"};

/// With the game whose scenario it is, if there is one, so that each slot names its player.
inline constexpr Opener<std::shared_ptr<const MapDetails>, const CustomScenario&, std::shared_ptr<const GameZk>>
    CustomScenarioViewer{"The scenario viewer"};

}  // namespace quorvel::Open
