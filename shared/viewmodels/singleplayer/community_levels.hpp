#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class ServerGameSP;

/// The levels that players make. Each is a template on the server.
namespace CustomSinglePlayerLevelVM {

/// What the screens that save templates do to any of them.
struct TemplateRules {
    std::function<std::vector<PlayerInvite>(const std::vector<PlayerInvite>&)> AdjustPlayersForSaving;
    /// Shows its own complaint.
    std::function<bool(const GameTemplate&)> ValidateTemplate;
};

void CreateLevel(StackRef stack, std::string_view levelName,
                 const std::function<void(const std::string&)>& validationError,
                 std::function<void(const GameTemplate&)> cont);
/// Saves the level and starts a game of it, for its author to try.
void EditLevelTemplate(StackRef stack, GameTemplate level, const TemplateRules& rules);
/// Asks first.
void DeleteLevel(StackRef stack, TemplateIDType levelID, Action cont);

}  // namespace CustomSinglePlayerLevelVM

/// To publish a level, its author must beat it.
namespace SPEManager {

/// Has the server check the level, and starts the game to be won.
void BeginPublishLevel(StackRef stack, TemplateIDType levelID);
/// Publishes the level if this finished game was that one and was won.
void CheckPublish(StackRef stack, const ServerGameSP& game);

}  // namespace SPEManager
}  // namespace quorvel
