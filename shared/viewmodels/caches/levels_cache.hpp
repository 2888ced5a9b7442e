#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

/// Finds the templates of levels, and keeps the community's next few, with their maps, on the device.
namespace quorvel::LevelsCacheManager {

/// `cont` gets nothing for a level that does not exist.
void TryGetLevel(StackRef stack, TemplateIDType levelID, std::function<void(std::optional<GameTemplate>)> cont);
bool IsInCache(TemplateIDType levelID);

/// Keeps the community's levels among the five that follow the player's furthest.
void Refresh(StackRef stack);
/// Makes these the stored levels, and fetches those that are missing.
void SetCache(std::span<const TemplateIDType> levelIDs);

std::string Key(TemplateIDType levelID);
TemplateIDType IDFromKey(std::string_view key);

}  // namespace quorvel::LevelsCacheManager
